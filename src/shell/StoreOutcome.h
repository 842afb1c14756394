#pragma once
// The outcome of one execution of the store action, for a caller that stores many messages
// without questions (the intake's batch): it collects the outcomes instead of message boxes.
#include <QString>

namespace lark::shell {

struct StoreOutcome {
    enum class Kind { Stored, Replaced, Failed };
    Kind kind = Kind::Stored;
    QString reason; // Failed: why, as the message box would have said it
};

class StoreOutcomeSink {
public:
    virtual ~StoreOutcomeSink() = default;
    virtual void storeOutcome(const StoreOutcome& outcome) = 0;
};

} // namespace lark::shell
