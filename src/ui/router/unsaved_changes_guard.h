#pragma once

#include <QCoro/QCoroTask>

namespace velmora {

// A page whose typed or chosen entries would be lost if it went. Before a navigation takes
// such a page away (a section of the sidebar or the drawer, a banner, a store switch), the
// router asks it: with nothing unsaved the navigation goes at once, else the page asks the
// owner with its own question.
class UnsavedChangesGuard {
public:
    virtual ~UnsavedChangesGuard() = default;

    [[nodiscard]] virtual bool hasUnsavedChanges() const = 0;
    // Asks the owner whether to leave without saving. On yes the entries are given up, so
    // that the page may go without a second question; resumes with the answer.
    virtual QCoro::Task<bool> confirmDiscardChanges() = 0;
};

} // namespace velmora
