#include "KeyedListModel.h"

QList<bool> KeyedListModelBase::longestAscendingRun(const QList<int> &values)
{
    // Patience sorting: tails[k] is the row ending the best run of length k + 1 found so far.
    QList<qsizetype> tails;
    QList<qsizetype> previous(values.size(), -1);
    for (qsizetype i = 0; i < values.size(); ++i) {
        const auto at = std::lower_bound(tails.begin(), tails.end(), values.at(i),
                                         [&](qsizetype row, int value) { return values.at(row) < value; });
        if (at != tails.begin())
            previous[i] = *(at - 1);
        if (at == tails.end())
            tails.append(i);
        else
            *at = i;
    }
    QList<bool> mask(values.size(), false);
    for (qsizetype row = tails.isEmpty() ? -1 : tails.last(); row >= 0; row = previous.at(row))
        mask[row] = true;
    return mask;
}
