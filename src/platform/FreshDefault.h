#pragma once

#include <QString>

// What a new connection to the sound server is told of the default input.
struct FreshDefault
{
    bool ok = false;
    QString name;
    bool exists = false;
    bool isMonitor = false;

    // Opens a short-lived connection and asks it; blocks, so not on a connection's own thread.
    static FreshDefault ask();
};
