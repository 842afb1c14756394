#pragma once
// The words of Firebird's client for a failed call, for calls made through its own API (the Qt
// driver words its own failures).
#include <QString>

#include <ibase.h>

namespace lark::store {

// The client's messages of status, joined by blanks.
QString firebirdStatusText(const ISC_STATUS* status);
// Whether status holds an error.
inline bool firebirdFailed(const ISC_STATUS* status)
{
    return status[0] == 1 && status[1] != 0;
}

} // namespace lark::store
