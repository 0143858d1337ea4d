#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

namespace velmora {

// Hands the C allocator's free memory back to the system now and then. Over a day of orders
// the program builds and closes panels, receipts and pages by the thousand; what they free stays
// in glibc's arenas between the pieces still in use, so the resident memory grows while the
// memory in use does not. A trim returns those free pages; it costs a few milliseconds.
class AllocatorTrim final : public QObject {
    Q_OBJECT
public:
    explicit AllocatorTrim(std::chrono::milliseconds interval, QObject *parent = nullptr);

    // Returns the allocator's free pages to the system at once; false where the C library has
    // no such call.
    static bool trimNow();

private:
    QTimer _timer;
};

} // namespace velmora
