#pragma once

#include <QLabel>
#include <QTextLayout>

#include <memory>

namespace velmora {

// A one-line plain-text label that lays its text out once and draws the kept glyphs on every
// later paint, where a label shapes its text again each time: list rows are painted on every
// scroll step. Labels that show the same text in the same font and direction share its
// glyphs: a page of cards repeats most of its texts. It looks and behaves as a label; a
// wrapped or rich text, or a picture, is drawn by the label itself.
class StaticTextLabel : public QLabel {
public:
    explicit StaticTextLabel(const QString &text = {}, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    std::shared_ptr<const QTextLayout> _layout;
    QString _laidOut;
    bool _valid = false;
};

} // namespace velmora
