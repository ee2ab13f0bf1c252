/*
 * Reads a whole document into memory and tries encodings from the strongest evidence to the
 * weakest: a byte-order mark, then valid UTF-8, then Latin-1.
 */
#include "CorvaneApp/DropDocumentWork/DropDocumentWork.hpp"

#include <QByteArray>
#include <QFile>
#include <QMimeDatabase>
#include <QStringDecoder>

#include "CorvaneApp/DropWork/DropWorkFailure.hpp"

namespace corvane::DropDocumentWork {

std::string text(const std::filesystem::path& document) {
    static const QMimeDatabase database;
    const QString path = QString::fromStdString(document.string());
    if (!database.mimeTypeForFile(path).inherits(QStringLiteral("text/plain")))
        throw DropWork::Failure(DropWork::Failure::Case::unreadable);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw DropWork::Failure(DropWork::Failure::Case::unreadable);
    const QByteArray bytes = file.readAll();
    // readAll also returns what it got before an error, so an empty or short result alone would
    // not show a failed read.
    if (file.error() != QFileDevice::NoError) throw DropWork::Failure(DropWork::Failure::Case::unreadable);

    // A byte-order mark names the encoding and is not part of the words.
    if (const auto marked = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*marked, QStringDecoder::Flag::Stateless);
        const QString words = decoder(bytes);
        // Bytes that do not fit their mark fall through to the guesses below.
        if (!decoder.hasError()) return words.toStdString();
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString words = utf8(bytes);
    if (!utf8.hasError()) return words.toStdString();
    // Latin-1 has a character for each byte value, so this last step cannot fail.
    return QString::fromLatin1(bytes).toStdString();
}

}  // namespace corvane::DropDocumentWork
