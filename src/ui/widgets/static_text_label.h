#pragma once

#include <QLabel>
#include <QTextLayout>

#include <memory>

namespace velmora {

// `text` laid out on one line of its natural width, `direction` the paragraph's, as a label's
// own drawing lays it out: kept while anyone holds it, and shared by whoever lays out the same
// text in the same font and direction. For the interface thread.
[[nodiscard]] std::shared_ptr<const QTextLayout> sharedLineLayout(const QString &text, const QFont &font,
                                                                  Qt::LayoutDirection direction);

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
