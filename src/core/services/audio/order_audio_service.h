#pragma once

#include <QCoro/QCoroTask>

namespace velmora {

// The two order sounds as the alert logic uses them: the short alert for each new order
// and the warning that repeats while an order banner waits for the owner.
class OrderAudioService {
public:
    virtual ~OrderAudioService() = default;

    // Queues one play of the alert; resolves once that play has started, throws when it
    // could not start. Alerts close together play one after another.
    virtual QCoro::Task<void> playNewOrder() = 0;
    // Resolves when the repetition has ended: all its plays done, or cancelled.
    virtual QCoro::Task<void> playWarningRepeated() = 0;
    // Cancels the repetition and silences the warning at once.
    virtual QCoro::Task<void> stopWarning() = 0;
};

} // namespace velmora
