#pragma once

#include <QPlainTextEdit>
#include <QWidget>

class QIcon;
class QLabel;
class QLineEdit;

namespace velmora {

// A text field in the shared input look: its label above, the field, and one line
// under it for the error (or, without an error, the help text).
class AppTextField final : public QWidget {
    Q_OBJECT
public:
    explicit AppTextField(const QString &label, QWidget *parent = nullptr);

    [[nodiscard]] QLineEdit *lineEdit() const { return _edit; }
    [[nodiscard]] QString text() const;
    void setText(const QString &text);

    // An empty text removes the error.
    void setErrorText(const QString &error);
    [[nodiscard]] QString errorText() const { return _error; }
    void setHelperText(const QString &help);
    // By default the line under the field keeps its room even when empty, so that the
    // field does not move when a message appears. Not reserved, the line takes room only
    // while it has a text: fields stand closer and their form grows with a message.
    void setHelpLineReserved(bool reserved);

private:
    void refreshHelp();

    QLabel *_label;
    QLineEdit *_edit;
    QLabel *_help;
    QString _error;
    QString _helper;
    bool _helpReserved = true;
};

// Makes a multi-line field read in the program's direction, whatever the first letter typed: its
// lines, and the caret of an empty one, start at the start edge (the right edge, right to left).
// Qt's plain-text layout would put every line at the left, and judge each line's direction by
// its first letter.
void alignLinesToStart(QPlainTextEdit *edit);

// A multi-line text field with an icon at the top of its start edge, where a QLineEdit draws
// its leading action: the text keeps clear of it, on either side of the field's direction.
class LeadingIconTextEdit final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit LeadingIconTextEdit(QWidget *parent = nullptr);
    void setLeadingIcon(const QIcon &icon);
    [[nodiscard]] QLabel *leadingIcon() const { return _icon; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void place();

    QLabel *_icon;
};

} // namespace velmora
