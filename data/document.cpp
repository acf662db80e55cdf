#include "data/document.h"

#include "data/backup.h"
#include "data/documentcommands.h"
#include "data/picturefolder.h"
#include "data/storage.h"
#include "filters/searchtexts.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>
#include <QUndoStack>

CDocument::CDocument(CStorage *storage, const ProgramFolders &folders, QObject *parent)
    : QObject(parent), m_storage(storage), m_db(new CCollectionDB(storage, folders)), m_undo(new QUndoStack(this))
{
    connect(m_undo, &QUndoStack::cleanChanged, this,
            [this](bool clean) { setModifiedFlag(!clean || m_changedOutside); });
    // Every change of values is announced: the search texts of what changed
    // go before any view hears of it (these connections are the first).
    SearchTexts::keep(*m_db);
    connect(this, &CDocument::itemChanged, this, [this](qint32 id) { SearchTexts::drop(*m_db, id); });
    connect(this, &CDocument::itemAdded, this, [this](qint32 id) { SearchTexts::drop(*m_db, id); });
    connect(this, &CDocument::itemRemoved, this, [this](qint32 id) { SearchTexts::drop(*m_db, id); });
    connect(this, &CDocument::structureChanged, this, [this] { SearchTexts::dropAll(*m_db); });
    connect(this, &CDocument::reset, this, [this] { SearchTexts::dropAll(*m_db); });
}

CDocument::~CDocument()
{
    // The copy is finished, not broken off: the copies stay whole either way,
    // but the day's copy is then made.
    if (m_backup) {
        m_backup->wait();
        delete m_backup;
    }
    // Commands may hold items: they go before the collection.
    m_undo->clear();
    SearchTexts::stopKeeping(*m_db);
    delete m_db;
}

QString CDocument::filePath() const
{
    return m_db->location.filePath();
}

void CDocument::setModifiedFlag(bool modified)
{
    if (m_db->modified == modified)
        return;
    m_db->modified = modified;
    emit modifiedChanged(modified);
}

void CDocument::markModified()
{
    m_changedOutside = true;
    setModifiedFlag(true);
}

void CDocument::startClean()
{
    m_undo->clear();
    m_undo->setClean();
    m_changedOutside = false;
    setModifiedFlag(false);
}

void CDocument::push(QUndoCommand *command)
{
    m_undo->push(command);
}

void CDocument::insertItem(int index, const ItemPtr &item)
{
    if (!item)
        return;
    index = qBound(0, index, int(m_db->items.size()));
    m_db->insertItem(index, item);
    m_db->currentItem = -1;
    emit itemAdded(item->id, index);
}

ItemPtr CDocument::takeItem(qint32 id, int *index)
{
    const int at = m_db->findItem(id);
    if (index)
        *index = at;
    if (at < 0)
        return nullptr;
    ItemPtr item = m_db->takeItem(at);
    // Indexes after it have moved.
    m_db->currentItem = -1;
    emit itemRemoved(id, at);
    return item;
}

void CDocument::insertItems(const Insertion &insertion, const QString &text)
{
    m_db->nextItemId = qMax(m_db->nextItemId, insertion.nextItemId);
    push(new CInsertItemsCommand(this, insertion, text));
}

void CDocument::appendItems(const QList<ItemPtr> &items)
{
    m_db->items.reserve(m_db->items.size() + items.size());
    for (const ItemPtr &item : items)
        m_db->appendItem(item);
    m_db->currentItem = -1;
}

void CDocument::removeItems(const QList<ItemPtr> &items)
{
    // The items are the last ones while the step that added them is undone.
    const qsizetype n = items.size();
    bool atEnd = m_db->items.size() >= n;
    for (qsizetype i = 0; atEnd && i < n; ++i)
        atEnd = m_db->items.at(m_db->items.size() - n + i) == items.at(i);
    if (atEnd) {
        m_db->items.resize(m_db->items.size() - n);
    } else {
        for (const ItemPtr &item : items)
            m_db->items.removeOne(item);
    }
    m_db->currentItem = -1;
}

int CDocument::open(const QString &path, CollectionFile::ReadDetails *details, const TextTranslator &tr)
{
    const int result = CollectionFile::load(*m_db, path, details, tr);
    if (result != CollectionFile::Ok)
        return result;
    // What saves of it that never finished left beside it, unless another
    // program is saving it now.
    CollectionFile::removeLeftovers(path);
    m_db->rebuildVisibleColumns();
    m_db->currentItem = -1;
    startClean();
    emit reset(true);
    return result;
}

void CDocument::adoptNew(const QString &path)
{
    QString file = path;
    if (!file.endsWith(QLatin1String(".bth")))
        file += QStringLiteral(".bth");
    m_db->location = CollectionLocation::ofFile(file, CPictureFolder::New);
    m_db->diskIdentity = FileIdentity();
    m_db->rebuildVisibleColumns();
    m_db->currentItem = -1;
    startClean();
    // Not on disk yet: modified until the first save.
    markModified();
    emit reset(false);
}

void CDocument::forget()
{
    m_undo->clear();
    m_db->clear();
    m_db->rebuildVisibleColumns();
    m_db->currentItem = -1;
    startClean();
    emit reset(false);
}

CollectionFile::SaveReport CDocument::save(const CollectionFile::SaveOptions &options)
{
    CollectionFile::SaveReport report;
    if (filePath().isEmpty()) {
        report.message = QStringLiteral("The collection has no file name.");
        return report;
    }
    emit aboutToSave();
    // Pictures of items the undo stack holds stay, so that undo after the
    // save finds them.
    CollectionFile::SaveOptions withHeld = options;
    for (int i = 0; i < m_undo->count(); ++i) {
        if (const auto *holder = dynamic_cast<const CHoldsValues *>(m_undo->command(i))) {
            holder->heldValues(withHeld.keepPicturesOf);
            holder->heldPhotos(withHeld.keepPictures);
        }
    }
    // While a backup copies the pictures, none is removed.
    if (m_backup)
        withHeld.prunableOnly = QSet<quint32>();
    const bool wasModified = m_db->modified;
    report = CollectionFile::saveFile(*m_db, withHeld);
    if (report.result == CollectionFile::SaveResult::Saved) {
        m_changedOutside = false;
        m_undo->setClean();
        // The save cleared the flag itself; the views still need to hear it.
        if (wasModified)
            emit modifiedChanged(false);
    }
    return report;
}

bool CDocument::needsAutoSave() const
{
    return isModified() && !filePath().isEmpty() && !m_db->items.isEmpty();
}

CDocument::SaveAsReport CDocument::saveAs(const QString &path, const QString &nameSuffix)
{
    SaveAsReport out;
    QString file = path;
    if (!file.endsWith(QLatin1String(".bth")))
        file += QStringLiteral(".bth");
    // The copy gets a picture folder of its own, named after the whole file
    // name. A folder that another collection file uses (or an earlier
    // version's file may use) is not taken.
    const CollectionLocation target = CollectionLocation::ofFile(file, CPictureFolder::New);
    const QString newImages = target.pictureFolder();
    out.folder = newImages;
    out.otherUsers = CPictureFolder::otherUsers(target.filePath(), newImages);
    if (!out.otherUsers.isEmpty()) {
        out.outcome = SaveAsReport::FolderTaken;
        return out;
    }

    // Everything that says where the collection is, to go back to if the copy
    // fails; the image store's folders follow the location.
    struct Before {
        CollectionLocation location;
        QString name, collectionId;
        FileIdentity identity;
    };
    const Before before{m_db->location, m_db->name, m_db->collectionId, m_db->diskIdentity};
    const QString oldImages = m_storage ? m_storage->imageFolder() : QString();

    m_db->location = target;
    m_db->collectionId = QString::number(QRandomGenerator::global()->generate(), 16);
    m_db->name += QLatin1Char(' ') + nameSuffix;
    // The new file is one nobody has read here.
    m_db->diskIdentity = FileIdentity();

    bool copied = true;
    if (!oldImages.isEmpty() && QDir(oldImages) != QDir(newImages)) {
        // A picture of the same name left by a collection this one replaces
        // gives way to this collection's own.
        QDir().mkpath(newImages);
        const QStringList pictures = QDir(oldImages).entryList(QDir::Files | QDir::Hidden);
        for (const QString &name : pictures) {
            QFile::remove(newImages + name);
            copied = QFile::copy(oldImages + name, newImages + name) && copied;
        }
    }
    if (!copied) {
        out.outcome = SaveAsReport::PicturesNotCopied;
    } else {
        out.save = save();
        if (out.save.result == CollectionFile::SaveResult::Saved) {
            out.outcome = SaveAsReport::Saved;
            return out;
        }
        out.outcome = SaveAsReport::SaveFailed;
    }
    m_db->location = before.location;
    m_db->name = before.name;
    m_db->collectionId = before.collectionId;
    m_db->diskIdentity = before.identity;
    markModified();
    return out;
}

bool CDocument::needsBackupToday(const ProgramFolders &folders, int count) const
{
    return CBackup::needsBackupToday(*m_db, folders, count);
}

bool CDocument::backupNow(const ProgramFolders &folders, int count, QString *error)
{
    return CBackup::backupNow(*m_db, folders, count, error);
}

bool CDocument::startBackup(const ProgramFolders &folders, int count)
{
    const QString file = filePath();
    if (m_backup || file.isEmpty() || count < 1)
        return false;
    auto ok = std::make_shared<std::atomic_bool>(false);
    m_backup = QThread::create([this, file, folders, count, ok] {
        qint64 told = -1;
        *ok = CBackup::backupFile(file, folders, count, nullptr, [this, &told](qint64 done, qint64 total) {
            // Told once for every hundredth.
            const qint64 hundredths = total > 0 ? done * 100 / total : 100;
            if (hundredths != told) {
                told = hundredths;
                QMetaObject::invokeMethod(
                    this, [this, done, total] { emit backupProgress(done, total); }, Qt::QueuedConnection);
            }
            return true;
        });
    });
    m_backupOk = ok;
    const quint64 run = ++m_backupRun;
    connect(m_backup, &QThread::finished, this, [this, run] {
        if (run == m_backupRun)
            finishBackup();
    });
    m_backup->start(QThread::LowPriority);
    return true;
}

void CDocument::finishBackup()
{
    if (!m_backup)
        return;
    m_backup->wait();
    delete m_backup;
    m_backup = nullptr;
    ++m_backupRun; // a late word of the finished worker is not taken for another's
    emit backupFinished(m_backupOk && *m_backupOk);
    m_backupOk.reset();
}

void CDocument::waitForBackup()
{
    finishBackup();
}
