#pragma once

#include "WaitTask.h"

#include <exception>

// Whether waiting for the task ends in an exception (of the standard kind).
inline bool taskThrows(QCoro::Task<> task)
{
    try {
        waitTask(std::move(task));
    } catch (const std::exception &) {
        return true;
    }
    return false;
}
