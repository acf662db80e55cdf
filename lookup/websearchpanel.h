#pragma once

#include <QUrl>
#include <QWebEngineView>
#include <QWidget>

#include <functional>

class CAppSettings;
class CImageManager;
class CLookupFetcher;
class CLookupSession;
class QLabel;
class QLineEdit;
class QPushButton;

// The web view of the "Web search" page: a right click on a picture asks
// for that picture instead of opening a menu; double clicks are reported
// with their position.
class CWView : public QWebEngineView
{
    Q_OBJECT
public:
    explicit CWView(QWidget *parent = nullptr);

signals:
    void pictureRequested(const QUrl &picture);
    void doubleClicked(const QPoint &position);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;
};

// The item form's "Web search" page: product pictures from the auction site
// or the bookstore for the search phrase, the covers the lookup source has,
// and free browsing; a double click or a right click on a picture adds it to
// the form's main picture list.
class CWebSearchPanel : public QWidget
{
    Q_OBJECT
public:
    CWebSearchPanel(CAppSettings *settings, QWidget *parent = nullptr);

    QString tr(const QString &text) const;

    // The form's main picture list, asked for at each pick (it moves between
    // pages); null when the structure has none.
    std::function<CImageManager *()> images;
    // The time limit of a search and of a picture (20 seconds; tests make it
    // shorter).
    int timeoutMs;
    // The addresses on the last page of found pictures.
    const QStringList &foundImages() const { return m_found; }
    // 0 after an auction-site search, 1 after a bookstore search, 2 after a
    // cover search.
    int searchSite = -1;

    QLineEdit *searchEdit = nullptr;
    QPushButton *ebayButton = nullptr;
    QPushButton *amazonButton = nullptr;
    QPushButton *coversButton = nullptr;
    QLabel *hintLabel = nullptr;
    QLineEdit *addressEdit = nullptr;
    QPushButton *openButton = nullptr;
    QPushButton *backButton = nullptr;
    // The view, made when the page is first shown or used: a web view is
    // costly to make, and most forms never show this page.
    CWView *webView();

    // Picks the picture at a position of the view (in view pixels).
    void pickAt(const QPoint &position);
    // Fetches the picture and adds it to the main picture list.
    void pickPicture(const QUrl &picture);

signals:
    // A search or a cover listing ended (the page shown is ready to load).
    void searchEnded(bool ok);
    // A picked picture was added (true) or could not be (false).
    void picked(bool added);

public slots:
    void OnEBaySearch();
    void OnAmazonSearch();
    void OnCoversSearch();
    void OnGoogleSearch();
    void OnWebBack();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void startSearch(int site);
    void setButtonsEnabled(bool on);
    void showMessage(const QString &html);
    void showFound(const QUrl &base);

    CAppSettings *m_settings;
    CLookupFetcher *m_fetcher;
    CLookupSession *m_session;
    quint64 m_searchFetch = 0;
    CWView *m_view = nullptr;
    QStringList m_found;
    quint64 m_readGeneration = 0; // the page reading that still counts
};

// Marks an ISBN line edit whose check digit is wrong (a red frame and a tip).
void markWrongIsbn(QLineEdit *edit, const QString &tip);
