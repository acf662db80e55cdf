#pragma once

#include "data/collectiondb.h"
#include "data/collectionfile.h"
#include "data/programfolders.h"
#include "data/texttranslator.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class CStorage;
class QThread;
class QUndoCommand;
class QUndoStack;

// The open collection as a document: it owns the collection, knows where it
// lives, keeps the undo stack and says what changed. Views listen to its
// signals and never refresh themselves after a change; commands change the
// collection through it.
//
// The modified flag follows the undo stack: undoing back to the state last
// saved or read makes the collection unmodified again. Changes made outside
// the stack (the structure editor, the currency settings, a new password)
// mark it modified until the next save.
class CDocument : public QObject
{
    Q_OBJECT
public:
    CDocument(CStorage *storage, const ProgramFolders &folders, QObject *parent = nullptr);
    ~CDocument() override;

    CCollectionDB *collection() const { return m_db; }
    CStorage *storage() const { return m_storage; }
    QUndoStack *undoStack() const { return m_undo; }

    // True when a collection is open (it has a structure).
    bool hasCollection() const { return !m_db->isEmpty(); }
    // The collection file's path, empty when the collection has no file yet.
    QString filePath() const;

    bool isModified() const { return m_db->modified; }
    // A change made outside the undo stack.
    void markModified();

    // ---- changes, through the undo stack
    // Pushes a command: its redo() runs now.
    void push(QUndoCommand *command);
    // Puts the item back at its place among the items (undo of a removal).
    void insertItem(int index, const ItemPtr &item);
    // Hands the item with this id out of the collection without deleting it;
    // null when there is none. index receives where it was.
    ItemPtr takeItem(qint32 id, int *index = nullptr);

    // Many items put in at once (an import), with the persons and the
    // category choices they brought: the items go after the last one, the
    // persons and the choices (field index, its choices) are replaced.
    struct Insertion {
        QList<ItemPtr> items;
        QList<PersonRec> personsBefore;
        QList<PersonRec> personsAfter;
        QList<QPair<int, QStringList>> choicesBefore;
        QList<QPair<int, QStringList>> choicesAfter;
        qint32 nextItemId = 0; // the collection's next item id is at least this
    };
    // Pushes the insertion as one step named text. The views are told once,
    // as a change of structure. The step holds the items' values (and so
    // their pictures) while it is on the undo stack.
    void insertItems(const Insertion &insertion, const QString &text);
    // The step's redo and undo: the items appended after the last one, or
    // taken out again; the views are not told.
    void appendItems(const QList<ItemPtr> &items);
    void removeItems(const QList<ItemPtr> &items);
    // Tell the views: the commands call these after they changed the collection.
    void notifyItemChanged(qint32 id) { emit itemChanged(id); }
    void notifyStructureChanged() { emit structureChanged(); }
    void notifyFindingChanged() { emit findingChanged(); }

    // ---- life of the document
    // Reads the collection at path. On success the collection is replaced,
    // the undo stack emptied and reset() emitted; otherwise the collection
    // that was open stays as it was, bound to its own file.
    int open(const QString &path, CollectionFile::ReadDetails *details = nullptr,
             const TextTranslator &tr = TextTranslator());
    // After the new-collection wizard filled the collection: binds it to path
    // (".bth" appended when missing) and emits reset(). Nothing is written.
    void adoptNew(const QString &path);
    // After a restore replaced files on disk: the collection in memory is
    // forgotten, so that it is never saved over the restored file.
    void forget();
    // The safe save into the collection's file. aboutToSave() lets the views
    // store their state first. Saved: the state is the clean one now.
    CollectionFile::SaveReport save(const CollectionFile::SaveOptions &options = CollectionFile::SaveOptions());
    // Whether an auto save has anything to do: a modified collection with a
    // file and items.
    bool needsAutoSave() const;

    // Save as: the collection moves to path (".bth" appended when missing)
    // with a new identifier, its name followed by suffix, and its pictures
    // copied into a picture folder of its own. A folder another collection
    // uses is refused before anything is written. On any failure every part
    // of the location, the name and the identifier are as they were and the
    // collection is modified.
    struct SaveAsReport {
        enum Outcome { Saved, FolderTaken, PicturesNotCopied, SaveFailed } outcome = SaveFailed;
        QString folder; // the new picture folder
        QStringList otherUsers; // FolderTaken: the collections using it
        CollectionFile::SaveReport save;
    };
    SaveAsReport saveAs(const QString &path, const QString &nameSuffix);

    // The daily copy into the backup folder of folders (which the user may
    // change at any time), keeping count copies: true when today's copy is
    // missing (and copies are on).
    bool needsBackupToday(const ProgramFolders &folders, int count) const;
    bool backupNow(const ProgramFolders &folders, int count, QString *error = nullptr);
    // The same copy made on a worker thread from the collection's file as it
    // is on disk, while the window goes on. Saves made meanwhile remove no
    // picture (the first save after the copy does), so the copy holds every
    // picture of the file it copied. backupProgress and backupFinished tell
    // how it goes. False when a copy is running already or the collection
    // has no file.
    bool startBackup(const ProgramFolders &folders, int count);
    bool backupRunning() const { return m_backup != nullptr; }
    // Waits until the copy that is running (if any) is done; backupFinished
    // is emitted before this returns.
    void waitForBackup();

signals:
    // An item was put in at index / taken out from index (the items after
    // it moved by one).
    void itemAdded(qint32 id, int index);
    void itemChanged(qint32 id);
    void itemRemoved(qint32 id, int index);
    // The structure, the categories or many items at once changed.
    void structureChanged();
    // What the views show changed: the search, the filter or filter on/off.
    void findingChanged();
    // Another collection (or none) is open: read from a file (fromFile),
    // created by the wizard or forgotten after a restore.
    void reset(bool fromFile);
    void modifiedChanged(bool modified);
    // Before a save writes the collection (views store their state).
    void aboutToSave();
    // The copy of startBackup: files copied out of all of them, and its end.
    void backupProgress(qint64 done, qint64 total);
    void backupFinished(bool ok);

private:
    void setModifiedFlag(bool modified);
    void startClean();
    void finishBackup();

    CStorage *m_storage;
    CCollectionDB *m_db;
    QUndoStack *m_undo;
    bool m_changedOutside = false;
    QThread *m_backup = nullptr; // the worker making the copy
    quint64 m_backupRun = 0; // which copy it makes
    std::shared_ptr<std::atomic_bool> m_backupOk;
};
