/*
 * Turns a save request into multipart text fields plus an optional picture, and encodes query
 * text. Nested JSON becomes bracketed field names, and the picture is read fully into memory, so
 * the form no longer depends on the file.
 */
#include "features/products/data/product_form_data.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>

namespace velmora {
namespace {

using Fields = std::vector<std::pair<QString, QString>>;

QString plainText(const Json &value) {
  if (value.is_string())
    return toQString(value.get<std::string>());
  if (value.is_boolean())
    return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
  if (value.is_null())
    return {};
  return toQString(value.dump()); // integers in decimal
}

void flatten(const QString &key, const Json &value, Fields &out) {
  if (!value.is_array()) {
    out.emplace_back(key, plainText(value));
    return;
  }
  // With key "times", [{"start":540}] gives "times[0][start]" = "540"; the index keeps the fields
  // of one object together.
  for (std::size_t i = 0; i < value.size(); ++i) {
    const Json &element = value[i];
    if (!element.is_object()) {
      out.emplace_back(key + QStringLiteral("[]"), plainText(element));
      continue;
    }
    for (auto it = element.begin(); it != element.end(); ++it)
      out.emplace_back(
          QStringLiteral("%1[%2][%3]").arg(key).arg(i).arg(toQString(it.key())),
          plainText(it.value()));
  }
}

} // namespace

MultipartForm productForm(const ProductRequest &request, bool update) {
  Json entries = request.toJson();
  // The picture travels as a file part, so its text entry must not be sent as well.
  entries.erase("image");
  if (update)
    entries["_method"] = "PATCH";
  MultipartForm form;
  for (auto it = entries.begin(); it != entries.end(); ++it)
    flatten(toQString(it.key()), it.value(), form.fields);
  if (request.imagePath && !request.imagePath->isEmpty()) {
    QFile file(*request.imagePath);
    if (!file.open(QIODevice::ReadOnly))
      throw ProductImageUnreadable(file.errorString().toStdString());
    MultipartForm::File part;
    part.field = QStringLiteral("image");
    part.fileName = QFileInfo(*request.imagePath).fileName();
    // Judged by the file name alone, so the content is not examined.
    part.contentType =
        QMimeDatabase()
            .mimeTypeForFile(*request.imagePath, QMimeDatabase::MatchExtension)
            .name();
    part.content = file.readAll();
    // readAll() has no failure value and may return part of the data, so the error state is
    // checked.
    if (file.error() != QFileDevice::NoError)
      throw ProductImageUnreadable(file.errorString().toStdString());
    form.files.push_back(std::move(part));
  }
  return form;
}

QString formEncode(const QString &value) {
  QByteArray encoded = QUrl::toPercentEncoding(value);
  // A literal plus is already "%2B" here, so "a b+c" becomes "a+b%2Bc" without ambiguity.
  encoded.replace("%20", "+");
  return QString::fromLatin1(encoded);
}

} // namespace velmora
