#pragma once

#include "data/texttranslator.h"

#include "data/programfolders.h"
#include "lookup/lookupsource.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class CLookupFetcher;

// One lookup conversation with a source, as the quick-add dialog and the
// command-line tool hold it: a search listing books with their thumbnails,
// then one book's details and cover. Only one search and one book are
// followed at a time; starting another forgets the earlier one.
class CLookupSession : public QObject
{
    Q_OBJECT
public:
    // folders: where hosts.cfg may name other addresses for the sources.
    explicit CLookupSession(const ProgramFolders &folders, QObject *parent = nullptr);
    ~CLookupSession() override;

    // Chooses the source (an unknown id keeps the present one); the first is
    // "openlibrary".
    void setSource(const QString &id);
    QString sourceId() const;
    const LookupSource *source() const { return m_source.get(); }

    // Turns the reasons of failed answers into the user's language; without
    // one they stay English (the command-line tool).
    void setTranslator(const TextTranslator &translate);

    // The time limit of each answer and of a whole book (20 seconds; tests
    // make it shorter).
    void setTimeout(int ms) { m_timeoutMs = ms; }
    int timeout() const { return m_timeoutMs; }

    // Searches for words and ISBN digits; ends in searchDone (or
    // searchFailed), then thumbnailReady for each listed cover that arrives.
    // Returns false, doing nothing, when there is nothing to search. A
    // service whose address in hosts.cfg is not http or https fails the
    // search, naming the address.
    bool search(const QString &words, const QString &isbn);
    void cancelSearch();
    const QList<LookupHit> &hits() const { return m_hits; }

    // Reads the book of hit: its details and (withCover) its cover; ends in
    // itemReady or itemFailed, once, within the time limit.
    void fetchItem(const LookupHit &hit, bool withCover = true);
    void cancelItem();
    bool fetchingItem() const { return m_itemRunning; }

signals:
    void searchDone(const QList<LookupHit> &hits);
    // answered: the source answered, but not with a list of books that
    // could be read (otherwise no answer came: no connection, an error
    // status, the time limit).
    void searchFailed(const QString &why, bool answered);
    void thumbnailReady(int row, const QImage &image);
    void itemReady(const StoreItemInfo &info);
    void itemFailed(const QString &why);

private:
    void showHits(quint64 generation, const QList<LookupHit> &hits);
    void fetchCover(quint64 generation);
    void itemDone(quint64 generation, bool ok, const QString &why);

    ProgramFolders m_folders;
    std::shared_ptr<const LookupSource> m_source; // shared with a reading still running
    CLookupFetcher *m_fetcher;
    int m_timeoutMs;
    QList<LookupHit> m_hits;
    QList<quint64> m_searchFetches;
    quint64 m_searchGeneration = 0;
    quint64 m_itemGeneration = 0;
    QList<quint64> m_itemFetches;
    bool m_itemRunning = false;
    bool m_withCover = true;
    LookupHit m_itemHit;
    StoreItemInfo m_item;
    class QTimer *m_itemTimer;
};
