#pragma once

#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QPlainTextEdit;

namespace velmora {

class MyButton;

// The composer of a new ticket or of an edited text: at most 300 characters with the
// counter; gives back the trimmed text (3 characters or more), or nothing when dismissed.
class SupportComposerSheet final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 300;
    static constexpr int kMinLength = 3;
    static constexpr int kDialogFrom = 900;
    static constexpr int kDialogWidth = 570;

    SupportComposerSheet(bool editing, const QString &text, bool asDialog, QWidget *parent = nullptr);

    [[nodiscard]] QPlainTextEdit *field() const { return _controller; }
    [[nodiscard]] MyButton *submitButton() const { return _submitButton; }

    // Opens over the window of `context`: a dialog from 900 pixels of window width, a sheet
    // below. `editing` picks the titles; `text` fills the field.
    static QCoro::Task<std::optional<QString>> show(QWidget *context, bool editing, QString text);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void _submit();

    bool _asDialog = false;
    QPlainTextEdit *_controller = nullptr;
    QLabel *_counter = nullptr;
    MyButton *_submitButton = nullptr;
};

} // namespace velmora
