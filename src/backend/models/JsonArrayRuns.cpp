/*
 * Scans the text once, tracking bracket depth and skipping strings, and records a run at the first
 * top-level comma at or past each cut point. For "[1,2,3]" and 3 parts the step is 2, giving {1,4}
 * and {5,6}, the texts "1,2" and "3". An empty array gives one empty run.
 */
#include "backend/models/JsonArrayRuns.h"

#include <cstring>

namespace JsonArrayRuns {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

QList<std::pair<qsizetype, qsizetype>> cut(QByteArrayView text, int parts)
{
    const char *const data = text.data();
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size && isSpace(data[i]))
        ++i;
    if (i == size || data[i] != '[')
        return {};
    // Zero or negative `parts` count as one; the step is then the whole size, which no comma can
    // reach.
    const qsizetype step = size / qMax(parts, 1);
    QList<std::pair<qsizetype, qsizetype>> runs;
    qsizetype runStart = ++i;
    qsizetype nextCut = runStart + step;
    int depth = 0;
    for (; i < size; ++i) {
        const char c = data[i];
        if (c == '"') {
            // To the closing quote: the next one that an even number of backslashes precedes.
            // The opening quote stops the count.
            for (;;) {
                const void *quote = std::memchr(data + i + 1, '"', size_t(size - i - 1));
                if (!quote)
                    return {};
                i = static_cast<const char *>(quote) - data;
                qsizetype slashes = 0;
                while (data[i - 1 - slashes] == '\\')
                    ++slashes;
                if (slashes % 2 == 0)
                    break;
            }
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            // Only depth is counted, not whether the bracket kinds match. At depth 0 this is the
            // array's own end, which must be "]".
            if (depth > 0) {
                --depth;
                continue;
            }
            if (c != ']')
                return {};
            runs.append({runStart, i});
            while (++i < size) {
                if (!isSpace(data[i]))
                    return {};
            }
            return runs;
        } else if (c == ',' && depth == 0 && i >= nextCut) {
            runs.append({runStart, i});
            runStart = i + 1;
            nextCut = runStart + step;
        }
    }
    return {};
}

} // namespace JsonArrayRuns
