#pragma once

#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace velmora {

class CircularProgress;
class CropControl;

// The page on which the owner cuts a square out of the picked picture: the crop frame over
// a preview, quarter turns, and the confirm that writes the square as a JPEG on a worker
// and closes with its path. A file that cannot be read shows the failure text in the
// picture's place.
class ProductImageCropScreen final : public QWidget {
    Q_OBJECT
public:
    ProductImageCropScreen(QString sourcePath, QString folder, QWidget *parent = nullptr);

    [[nodiscard]] CropControl *control() const { return _control; }
    [[nodiscard]] bool isSaving() const { return _isSaving; }
    void save();
    void back();

Q_SIGNALS:
    // The written file's path, or none when the owner left.
    void finished(std::optional<QString> path);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<void> _load();
    QCoro::Task<void> _save();
    void _setSaving(bool saving);

    QString _sourcePath;
    QString _folder;
    bool _isSaving = false;
    bool _loadStarted = false;
    bool _done = false;
    QStackedWidget *_imageStack;
    CropControl *_control;
    QToolButton *_left;
    QToolButton *_right;
    QPushButton *_confirm;
    CircularProgress *_spinner;
};

} // namespace velmora
