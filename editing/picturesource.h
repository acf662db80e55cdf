#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QUrl>

#include <functional>

class CLookupFetcher;
class QMimeData;

// Pictures a user hands over by address, dropped or pasted: a picture file,
// read as a chosen file is (PictureFile's checks), or a picture on the web
// (http or https), fetched with the lookup's limits and then checked the same
// way. The picture list of the item form and the image adjustment both read
// them here.
class CPictureSource : public QObject
{
    Q_OBJECT
public:
    explicit CPictureSource(QObject *parent = nullptr);

    // What a load ends with: the picture, or a null one and the message that
    // tells the user why (translated).
    using Done = std::function<void(const QImage &picture, const QString &problem)>;

    // Reads the picture at a file or web address, scaled to fit within limit
    // when that is valid. A file ends before load returns, an address when
    // its answer has arrived (never before load returns); an address of
    // another kind ends at once as no picture.
    void load(const QUrl &address, QSize limit, Done done);

    // How long a picture from the web may take (the lookup's time limit;
    // tests make it shorter).
    int fetchTimeoutMs;
    // Fetches still under way.
    int running() const;

    static bool isWebAddress(const QUrl &url);
    // The files and web addresses a drop or the clipboard holds, in order.
    static QList<QUrl> pictureAddresses(const QMimeData *data);

private:
    CLookupFetcher *m_fetcher = nullptr; // made for the first web address
};
