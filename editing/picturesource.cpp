/*
 * Turns a file or web address into a checked picture and hands the result to a Done callback. A
 * local file goes straight through PictureFile::load. A web address goes through one
 * CLookupFetcher, which is made on the first web load and owned by this object; the fetched body
 * is written to a temporary file so that the same header checks and decoding apply to it. An
 * address of any other scheme ends at once with the message for a file that is not a picture.
 */
#include "editing/picturesource.h"

#include "app/translator.h"
#include "editing/picturefile.h"
#include "lookup/lookupfetcher.h"

#include <QMimeData>
#include <QNetworkRequest>
#include <QTemporaryFile>

CPictureSource::CPictureSource(QObject *parent) : QObject(parent), fetchTimeoutMs(CLookupFetcher::kTimeoutMs)
{
}

bool CPictureSource::isWebAddress(const QUrl &url)
{
    // Only these two schemes count as web addresses, so a file, ftp or data address is never
    // handed to the fetcher.
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

QList<QUrl> CPictureSource::pictureAddresses(const QMimeData *data)
{
    QList<QUrl> out;
    // A null mime data gives an empty list; URLs of other schemes are dropped and the rest keep
    // their order.
    if (data)
        for (const QUrl &url : data->urls())
            if (url.isLocalFile() || isWebAddress(url))
                out.append(url);
    return out;
}

int CPictureSource::running() const
{
    // Zero until the first web address is loaded, since the fetcher does not exist before that.
    return m_fetcher ? m_fetcher->running() : 0;
}

void CPictureSource::load(const QUrl &address, QSize limit, Done done)
{
    if (address.isLocalFile()) {
        const QString path = address.toLocalFile();
        const PictureFile file = PictureFile::load(path, limit);
        done(file.image, file.ok() ? QString() : file.message(path));
        return;
    }
    const QString shown = address.toDisplayString();
    // For an ftp address, say, the message comes from a PictureFile with only its problem set, so
    // it reads as a file that is not a picture and names the shown address.
    if (!isWebAddress(address)) {
        PictureFile none;
        none.problem = PictureFile::NotPicture;
        done(QImage(), none.message(shown));
        return;
    }
    if (!m_fetcher) {
        m_fetcher = new CLookupFetcher(this);
        // Its reasons for refusing an answer in the user's language.
        m_fetcher->translate = [](const QString &text) { return thTr(text); };
    }
    // The callback captures copies of shown, limit and done, because it runs after load has
    // returned.
    m_fetcher->get(
        QNetworkRequest(address), CLookupFetcher::kPictureLimit, fetchTimeoutMs,
        [shown, limit, done](const FetchResult &result) {
            if (!result.ok) {
                done(QImage(),
                     thTr(QStringLiteral("The picture could not be fetched from %1: %2")).arg(shown, result.error));
                return;
            }
            // Checked and read as a chosen file is, from a file of its own.
            QTemporaryFile copy;
            if (!copy.open() || copy.write(result.body) != result.body.size() || !copy.flush()) {
                done(QImage(),
                     thTr(QStringLiteral("The picture could not be stored in the collection's picture folder.")));
                return;
            }
            const PictureFile file = PictureFile::load(copy.fileName(), limit);
            // The message names the web address the user gave, not the temporary file's path.
            done(file.image, file.ok() ? QString() : file.message(shown));
        });
}
