#pragma once

#include <QWidget>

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

} // namespace velmora
