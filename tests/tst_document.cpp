// The document: what it says when the collection changes, the modified flag
// following the undo stack, and Save as going back to where it was when it
// fails. Headless: no window, real files in a private home.
#include "app/appsettings.h"
#include "data/collectiondb.h"
#include "data/document.h"
#include "data/documentcommands.h"
#include "data/storage.h"
#include "data/valuetext.h"
#include "testkit/collectionbuilder.h"
#include "testkit/testenv.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

// Each private slot is one test case that QTest runs, and each builds its own Opened fixture, so
// no document, storage or file carries over from one test to the next.
class TestDocument : public QObject
{
    Q_OBJECT

private:
    // A document over a collection of count books saved at <docs>/name.bth
    // and read back, as the window opens it.
    struct Opened {
        // First member, so it is constructed before every other member and destroyed after all of
        // them, around everything that touches files.
        TestHome home;
        // QTemporaryDir removes its directory and everything in it when the fixture is destroyed,
        // so each test's collections vanish with it.
        QTemporaryDir dir;
        CAppSettings settings;
        CStorage storage;
        // Declared after storage and settings because members are built in declaration order and
        // the document is handed both; moved above them, it would receive an unbuilt storage and
        // folders.
        CDocument doc{&storage, settings.folders()};
        QString path;
    };
    // Writes count books to Shelf.bth in the temporary directory and opens it through the
    // document. It returns false if the write fails or open reports anything but Ok, so callers
    // wrap it in QVERIFY.
    static bool openBooks(Opened &o, int count)
    {
        o.path = o.dir.filePath(QStringLiteral("Shelf.bth"));
        if (!writeBooks(o.path, bookTitles(count)))
            return false;
        return o.doc.open(o.path) == CollectionFile::Ok;
    }
    // Every value of a record in its JSON form, field by field.
    static QJsonArray valuesJson(const CCollectionDB &db, const QList<FieldValue> &values)
    {
        QJsonArray out;
        // Bounded by both sizes, so a values list shorter than the field list yields a shorter
        // array instead of reading past either list.
        for (int f = 0; f < db.fields.size() && f < values.size(); ++f)
            out.append(valueJson(db.fields.at(f).type, values.at(f)));
        return out;
    }
    // A value of the same kind that differs from value.
    static FieldValue changed(const FieldValue &value)
    {
        // Works on a copy and changes it by its kind: text "Dune" becomes "Dune changed", int 4
        // becomes 5, a double gains 1.5, an int list gains 3, and a text list gains one name. A
        // kind none of the branches covers comes back equal to value.
        FieldValue v = value;
        if (v.holdsText())
            v.setText(v.text() + QStringLiteral(" changed"));
        else if (v.holdsInt())
            v.setInt(v.toInt() + 1);
        else if (v.holdsDouble())
            v.setDouble(v.toDouble() + 1.5);
        else if (v.holdsIntList())
            v.setIntList(v.intList() + QList<qint32>{3});
        else if (v.holdsTextList())
            v.setTextList(v.textList() + QStringList{QStringLiteral("Doe, Jane")});
        else if (v.holdsIcon()) {
            // An icon is replaced outright by a new 4×4 red picture with fixed numbers, whatever
            // it held before, so the result differs from any icon the books start with.
            QImage icon(4, 4, QImage::Format_RGB32);
            icon.fill(Qt::red);
            v.setIcon(IconValue{5, 77, icon});
        }
        return v;
    }
    // Ids in list order, so comparing two results checks both which items exist and where each one
    // sits.
    static QList<qint32> ids(const CCollectionDB &db)
    {
        QList<qint32> out;
        for (const ItemPtr &item : db.items)
            out << item->id;
        return out;
    }

private slots:
    void openSaysReset()
    {
        Opened o;
        // The spy is attached before open so that the reset emitted during open is counted.
        QSignalSpy reset(&o.doc, &CDocument::reset);
        QVERIFY(openBooks(o, 3));
        QCOMPARE(reset.count(), 1);
        // The first argument of the reset signal must be true for a successful open.
        QCOMPARE(reset.at(0).at(0).toBool(), true);
        QVERIFY(!o.doc.isModified());
        QCOMPARE(o.doc.filePath(), QFileInfo(o.path).absoluteFilePath());

        // A file that cannot be read changes nothing and says nothing.
        const QString junk = o.dir.filePath(QStringLiteral("junk.bth"));
        QFile f(junk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a collection");
        f.close();
        // Reading the junk file fails. The checks below show that the loaded collection keeps its
        // three items and its path, and that no second reset is sent.
        QVERIFY(o.doc.open(junk) != CollectionFile::Ok);
        QCOMPARE(reset.count(), 1);
        QCOMPARE(o.doc.collection()->items.size(), 3);
        QCOMPARE(o.doc.filePath(), QFileInfo(o.path).absoluteFilePath());
    }

    // Opening a collection removes the temporary files that saves of it which
    // never finished left beside it, unless another program is saving it.
    void openRemovesLeftoverTemporaries()
    {
        Opened o;
        QVERIFY(openBooks(o, 2));
        // Two temporaries whose names start with this collection's file name. Both must survive
        // while the collection is being saved elsewhere and be removed once it is not.
        const QStringList ours{QStringLiteral("Shelf.bth.0badcafe.tmp"), QStringLiteral("Shelf.bth.000.12345678.tmp")};
        // A temporary that starts with a different collection's name. No open of Shelf.bth may
        // remove it.
        const QString other = o.dir.filePath(QStringLiteral("Other.bth.0badcafe.tmp"));
        for (const QString &n : ours + QStringList{QStringLiteral("Other.bth.0badcafe.tmp")}) {
            // QFile closes each file when it goes out of scope at the end of the iteration, so
            // every temporary is on disk before the opens below.
            QFile f(o.dir.filePath(n));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("half a collection");
        }
        {
            CollectionFile::Lock saving; // another program's save
            // The test holds the lock itself to stand for another program's save. If acquire does
            // not report Locked, the rest of the block proves nothing.
            QCOMPARE(saving.acquire(o.path, 0), CollectionFile::Lock::Locked);
            CStorage storage;
            CDocument busy(&storage, o.settings.folders());
            // Open still succeeds while the file is locked. It only leaves the temporaries alone.
            QCOMPARE(busy.open(o.path), int(CollectionFile::Ok));
            for (const QString &n : ours)
                QVERIFY2(QFileInfo::exists(o.dir.filePath(n)), qPrintable(n));
        }
        // A fresh storage and document, opened after the lock is released. This open is the one
        // that must remove both of ours.
        CStorage storage;
        CDocument again(&storage, o.settings.folders());
        QCOMPARE(again.open(o.path), int(CollectionFile::Ok));
        for (const QString &n : ours)
            QVERIFY2(!QFileInfo::exists(o.dir.filePath(n)), qPrintable(n));
        QVERIFY(QFileInfo::exists(other));
    }

    // Removing an item and undoing it: the signals name the item, the item
    // comes back where it was, and the flag follows the stack's clean state.
    void removeAndUndo()
    {
        Opened o;
        QVERIFY(openBooks(o, 5));
        CCollectionDB *db = o.doc.collection();
        const QList<qint32> before = ids(*db);
        // Index 2 of 5 is a middle item, so the index carried by the signals cannot be mistaken
        // for the first or last position.
        const qint32 victim = before.at(2);
        QSignalSpy removed(&o.doc, &CDocument::itemRemoved);
        QSignalSpy added(&o.doc, &CDocument::itemAdded);
        QSignalSpy modified(&o.doc, &CDocument::modifiedChanged);

        o.doc.push(new CRemoveItemCommand(&o.doc, victim, QStringLiteral("Delete item")));
        QCOMPARE(removed.count(), 1);
        // itemRemoved carries the removed id first and the index it had second.
        QCOMPARE(removed.at(0).at(0).toInt(), victim);
        QCOMPARE(removed.at(0).at(1).toInt(), 2);
        // Both lookups must forget the id at once: findItem gives -1 and itemById gives null.
        QCOMPARE(db->findItem(victim), -1);
        QVERIFY(!db->itemById(victim));
        QCOMPARE(db->items.size(), 4);
        QVERIFY(o.doc.isModified());
        // modifiedChanged fires once, on the step from clean to modified.
        QCOMPARE(modified.count(), 1);

        // Undo puts the same item back at index 2, announced by itemAdded with the same id and
        // index, so the id order matches the snapshot taken before.
        o.doc.undoStack()->undo();
        QCOMPARE(added.count(), 1);
        QCOMPARE(added.at(0).at(0).toInt(), victim);
        QCOMPARE(added.at(0).at(1).toInt(), 2);
        QCOMPARE(ids(*db), before);
        QCOMPARE(db->findItem(victim), 2);
        // Undo returns the stack to its clean index, so the flag drops and modifiedChanged fires a
        // second time.
        QVERIFY(!o.doc.isModified());
        QCOMPARE(modified.count(), 2);

        // Redo removes the item again and the document is modified again.
        o.doc.undoStack()->redo();
        QCOMPARE(db->items.size(), 4);
        QVERIFY(o.doc.isModified());
    }

    // After a save, undo leads away from the saved state and redo back to it.
    void savedStateIsTheCleanOne()
    {
        Opened o;
        QVERIFY(openBooks(o, 4));
        CCollectionDB *db = o.doc.collection();
        o.doc.push(new CRemoveItemCommand(&o.doc, db->items.at(0)->id, QStringLiteral("Delete item")));
        // Saving after the removal makes that stack position the clean one. Undo then moves away
        // from it and redo comes back, and the flag follows.
        QCOMPARE(o.doc.save().result, CollectionFile::SaveResult::Saved);
        QVERIFY(!o.doc.isModified());
        o.doc.undoStack()->undo();
        QVERIFY(o.doc.isModified());
        o.doc.undoStack()->redo();
        QVERIFY(!o.doc.isModified());

        // A change outside the stack stays a change until the next save,
        // whatever is undone.
        o.doc.markModified();
        o.doc.undoStack()->undo();
        o.doc.undoStack()->redo();
        QVERIFY(o.doc.isModified());
        QCOMPARE(o.doc.save().result, CollectionFile::SaveResult::Saved);
        QVERIFY(!o.doc.isModified());

        // What was saved is what the file holds.
        CStorage storage;
        CDocument again(&storage, o.settings.folders());
        QCOMPARE(again.open(o.path), int(CollectionFile::Ok));
        // The file holds the 4 books minus the removed one, 3 in all, read by a separate document
        // and storage.
        QCOMPARE(again.collection()->items.size(), 3);
    }

    // A dialog's change in place becomes one step: the first redo only tells
    // the views, undo puts the previous state back.
    void stateCommands()
    {
        Opened o;
        QVERIFY(openBooks(o, 3));
        CCollectionDB *db = o.doc.collection();
        QSignalSpy finding(&o.doc, &CDocument::findingChanged);
        QSignalSpy structure(&o.doc, &CDocument::structureChanged);

        // Nothing changed: nothing recorded.
        QVERIFY(!CCollectionStateCommand::record(&o.doc, QStringLiteral("Filter"), CollectionState::Finding, [] {}));
        QCOMPARE(o.doc.undoStack()->count(), 0);
        QVERIFY(!o.doc.isModified());

        const QList<FilterDef> filtersBefore = db->filters;
        // record runs the lambda against the live collection and pushes one step when the state
        // differs. findingChanged is sent once here and again on undo.
        QVERIFY(CCollectionStateCommand::record(&o.doc, QStringLiteral("Filter"), CollectionState::Finding, [db] {
            FilterDef f;
            f.name = QStringLiteral("Mine");
            db->filters.append(f);
            db->activeFilter = int(db->filters.size()) - 1;
        }));
        QCOMPARE(finding.count(), 1);
        QVERIFY(o.doc.isModified());
        o.doc.undoStack()->undo();
        QCOMPARE(db->filters.size(), filtersBefore.size());
        // After undo the active filter is back at index 0 and the appended filter is gone.
        QCOMPARE(db->activeFilter, 0);
        QCOMPARE(finding.count(), 2);
        QVERIFY(!o.doc.isModified());

        // Categories: the structure and the values of the items.
        const int publisher = db->findField(QStringLiteral("publ"));
        QVERIFY(publisher >= 0);
        const QStringList choices = db->fields.at(publisher).choices;
        const qint32 firstId = db->items.at(0)->id;
        const QList<FieldValue> firstValues = db->items.at(0)->values;
        // A Categories step covers both a field's choices and the items' values: the lambda
        // changes both, and undo and redo must restore both together, each time with
        // structureChanged.
        QVERIFY(CCollectionStateCommand::record(&o.doc, QStringLiteral("Category Manager"), CollectionState::Categories,
                                                [db, publisher] {
                                                    db->fields[publisher].choices.append(QStringLiteral("Penguin"));
                                                    db->items[0]->values[publisher] = FieldValue::fresh(FT::Category);
                                                    db->items[0]->values[publisher].setText(QStringLiteral("Penguin"));
                                                }));
        QCOMPARE(structure.count(), 1);
        o.doc.undoStack()->undo();
        QCOMPARE(structure.count(), 2);
        QCOMPARE(db->fields.at(publisher).choices, choices);
        QCOMPARE(db->itemById(firstId)->values.at(publisher).text(), firstValues.at(publisher).text());
        o.doc.undoStack()->redo();
        QCOMPARE(db->fields.at(publisher).choices.last(), QStringLiteral("Penguin"));
        QCOMPARE(db->itemById(firstId)->values.at(publisher).text(), QStringLiteral("Penguin"));
    }

    // "Default values" as one step: the values new items start from change
    // together, undo puts every one back, redo every new one; the items and
    // the views stay as they are.
    void defaultValuesAreOneStep_data()
    {
        // Each row lists the field keys to change. The "nothing changed" row leaves fields empty,
        // so record returns false and the test returns early.
        QTest::addColumn<QStringList>("keys"); // the fields changed; "*" every field
        QTest::newRow("nothing changed") << QStringList{};
        QTest::newRow("the title") << QStringList{QStringLiteral("title")};
        QTest::newRow("title, rating and authors")
            << QStringList{QStringLiteral("title"), QStringLiteral("rating"), QStringLiteral("authors")};
        QTest::newRow("every field") << QStringList{QStringLiteral("*")};
    }
    void defaultValuesAreOneStep()
    {
        QFETCH(QStringList, keys);
        Opened o;
        QVERIFY(openBooks(o, 2));
        CCollectionDB *db = o.doc.collection();
        QList<int> fields;
        // Collects the indices of the chosen fields in field order, or every index when "*" is
        // among the keys.
        for (int f = 0; f < db->fields.size(); ++f)
            if (keys.contains(QStringLiteral("*")) || keys.contains(db->fields.at(f).key))
                fields << f;
        // Checks that every key named in the row exists. A missing key would leave fields shorter
        // than keys and make the later checks vacuous.
        QCOMPARE(fields.size(), keys.contains(QStringLiteral("*")) ? int(db->fields.size()) : int(keys.size()));
        // Snapshots are taken as JSON so that whole sets of values compare with one QCOMPARE, both
        // for the defaults and for every item.
        const QJsonArray before = valuesJson(*db, db->defaults.values);
        QJsonArray items;
        for (const ItemPtr &item : db->items)
            items.append(valuesJson(*db, item->values));
        QSignalSpy structure(&o.doc, &CDocument::structureChanged);
        QSignalSpy finding(&o.doc, &CDocument::findingChanged);

        const bool recorded = CCollectionStateCommand::record(
            &o.doc, QStringLiteral("Default values"), CollectionState::Defaults, [db, &fields] {
                for (int f : std::as_const(fields))
                    db->defaults.values[f] = changed(db->defaults.values.at(f));
            });
        // A step is recorded exactly when at least one field was changed. This relies on changed()
        // producing a different value for every selected field's kind.
        QCOMPARE(recorded, !fields.isEmpty());
        QCOMPARE(o.doc.undoStack()->count(), recorded ? 1 : 0);
        QCOMPARE(o.doc.isModified(), recorded);
        if (!recorded)
            return;
        QCOMPARE(o.doc.undoStack()->undoText(), QStringLiteral("Default values"));
        const QJsonArray after = valuesJson(*db, db->defaults.values);
        for (int f = 0; f < db->fields.size(); ++f)
            QCOMPARE(after.at(f) != before.at(f), fields.contains(f));

        o.doc.undoStack()->undo();
        QCOMPARE(valuesJson(*db, db->defaults.values), before);
        QVERIFY(!o.doc.isModified());
        o.doc.undoStack()->redo();
        QCOMPARE(valuesJson(*db, db->defaults.values), after);
        QVERIFY(o.doc.isModified());
        // A new item starts from the new values; the items are untouched
        // and no view was told to refill.
        ItemRec fresh;
        // A new item is built the way new items are made, with initItem and then the defaults
        // copied in, so it shows which values new items start from.
        db->initItem(&fresh);
        db->copyValues(&db->defaults, &fresh);
        QCOMPARE(valuesJson(*db, fresh.values), after);
        QJsonArray itemsNow;
        for (const ItemPtr &item : db->items)
            itemsNow.append(valuesJson(*db, item->values));
        QCOMPARE(itemsNow, items);
        // A Defaults step sends neither structureChanged nor findingChanged, on the first redo or
        // on the undo and redo above.
        QCOMPARE(structure.count(), 0);
        QCOMPARE(finding.count(), 0);
        // Saved and read back, the collection has the new default values
        // (an icon's picture is not in the file: it comes from its cache).
        QCOMPARE(o.doc.save().result, CollectionFile::SaveResult::Saved);
        CStorage storage;
        CDocument again(&storage, o.settings.folders());
        QCOMPARE(again.open(o.path), int(CollectionFile::Ok));
        const QJsonArray read = valuesJson(*again.collection(), again.collection()->defaults.values);
        QCOMPARE(read.size(), after.size());
        for (int f = 0; f < db->fields.size(); ++f)
            if (db->fields.at(f).type != FT::Icon)
                QCOMPARE(read.at(f), after.at(f));
    }

    // A picture among the default values stays on disk while a step that
    // put it there or took it away can be undone.
    void picturesOfDefaultValuesStay()
    {
        Opened o;
        QVERIFY(openBooks(o, 1));
        CCollectionDB *db = o.doc.collection();
        const int images = db->findField(QStringLiteral("images"));
        QVERIFY(images >= 0);
        QImage cover(40, 60, QImage::Format_RGB32);
        cover.fill(Qt::darkBlue);
        // addImage stores the picture and returns its number. imageFileName gives the file the
        // later checks watch.
        const qint32 n = o.storage.addImage(cover);
        const QString picture = o.storage.imageFileName(quint32(n));
        QVERIFY(CCollectionStateCommand::record(&o.doc, QStringLiteral("Default values"), CollectionState::Defaults,
                                                [db, images, n] { db->defaults.values[images].setIntList({n}); }));
        // Saved while the defaults refer to the picture, so the file is in use.
        QCOMPARE(o.doc.save().result, CollectionFile::SaveResult::Saved);
        QVERIFY(QFile::exists(picture));
        // The defaults stop referring to the picture, but the step just pushed still holds it, so
        // the save below must keep the file.
        QVERIFY(CCollectionStateCommand::record(&o.doc, QStringLiteral("Default values"), CollectionState::Defaults,
                                                [db, images] { db->defaults.values[images].setIntList({}); }));
        QCOMPARE(o.doc.save().result, CollectionFile::SaveResult::Saved);
        QVERIFY(QFile::exists(picture));
        // Undo brings the picture's number back into the defaults, so the file must still be there
        // to refer to.
        o.doc.undoStack()->undo();
        QCOMPARE(db->defaults.values.at(images).intList(), QList<qint32>{n});
        QCOMPARE(o.doc.save().result, CollectionFile::SaveResult::Saved);
        QVERIFY(QFile::exists(picture));

        // Once no step holds it and no item uses it, the next save prunes it.
        o.doc.undoStack()->redo();
        o.doc.undoStack()->clear();
        o.doc.markModified();
        QCOMPARE(o.doc.save().result, CollectionFile::SaveResult::Saved);
        QVERIFY(!QFile::exists(picture));
    }

    // Add, series and edit: the views hear of each item, undo takes it all
    // back, every value and the persons an edit added included.
    void addAndEditUndo()
    {
        Opened o;
        QVERIFY(openBooks(o, 2));
        CCollectionDB *db = o.doc.collection();
        QSignalSpy added(&o.doc, &CDocument::itemAdded);
        QSignalSpy removed(&o.doc, &CDocument::itemRemoved);
        QSignalSpy changed(&o.doc, &CDocument::itemChanged);
        QList<ItemPtr> fresh;
        // Two new items built from the defaults, not yet in the collection.
        for (int i = 0; i < 2; ++i) {
            auto item = std::make_shared<ItemRec>();
            db->initItem(item.get());
            db->copyValues(&db->defaults, item.get());
            fresh << item;
        }
        // The two items are appended after the 2 existing ones at indices 2 and 3. The collection
        // stores the very objects passed in, as the pointer comparison below checks.
        o.doc.push(new CAddItemsCommand(&o.doc, fresh, QStringLiteral("Generate series")));
        QCOMPARE(db->items.size(), 4);
        QCOMPARE(added.count(), 2);
        QCOMPARE(added.at(1).at(1).toInt(), 3);
        QCOMPARE(db->items.at(3).get(), fresh.at(1).get());
        // One undo removes both items, with one itemRemoved each, and returns the stack to its
        // clean state.
        o.doc.undoStack()->undo();
        QCOMPARE(db->items.size(), 2);
        QCOMPARE(removed.count(), 2);
        QVERIFY(!o.doc.isModified());

        const int title = db->findField(QStringLiteral("title"));
        const int author = db->findField(QStringLiteral("authors"));
        QVERIFY(title >= 0 && author >= 0);
        const qint32 id = db->items.at(1)->id;
        const QList<FieldValue> before = db->items.at(1)->values;
        // Snapshot of the persons before personFromText. The check on the count below shows that
        // this call has already added "Nobody, Anne" to db->persons.
        const QList<PersonRec> personsBefore = db->persons;
        QList<FieldValue> after = before;
        after[title].setText(QStringLiteral("Changed"));
        after[author].setTextList({db->personFromText(QStringLiteral("Nobody, Anne"))});
        auto *edit = new CEditItemCommand(&o.doc, id, before, after, QStringLiteral("Edit item"));
        // The command is given the persons before and after, so undo can put the person list back
        // along with the item's values.
        edit->setPersons(personsBefore, db->persons);
        o.doc.push(edit);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toInt(), id);
        QCOMPARE(db->itemById(id)->values.at(title).text(), QStringLiteral("Changed"));
        QCOMPARE(db->persons.size(), personsBefore.size() + 1);
        o.doc.undoStack()->undo();
        QCOMPARE(changed.count(), 2);
        QCOMPARE(db->itemById(id)->values.at(title).text(), before.at(title).text());
        QCOMPARE(db->itemById(id)->values.at(author).textList(), before.at(author).textList());
        // After undo the new person is gone again and the list equals the snapshot.
        QCOMPARE(db->persons, personsBefore);
        QVERIFY(!o.doc.isModified());
    }

    // A deleted item's pictures outlive saves while the delete can be
    // undone, and go once it cannot.
    void picturesOfUndoableDeletesStay()
    {
        Opened o;
        QVERIFY(openBooks(o, 2));
        CCollectionDB *db = o.doc.collection();
        int images = -1;
        // Picks the last field of type ImageList. The test fails below if there is none.
        for (int f = 0; f < db->fields.size(); ++f)
            if (db->fields.at(f).type == FT::ImageList)
                images = f;
        QVERIFY(images >= 0);
        QImage cover(40, 60, QImage::Format_RGB32);
        cover.fill(Qt::darkGreen);
        const qint32 n = o.storage.addImage(cover);
        QVERIFY(n > 0);
        const QString picture = o.storage.imageFileName(quint32(n));
        QVERIFY(QFile::exists(picture));
        const qint32 id = db->items.at(0)->id;
        // Set directly, outside the undo stack, so markModified is needed for the save to write
        // it.
        db->items.at(0)->values[images].setIntList({n});
        o.doc.markModified();
        QCOMPARE(o.doc.save().result, CollectionFile::SaveResult::Saved);

        // The removed item's picture must outlive this save because undo can still bring the item
        // back.
        o.doc.push(new CRemoveItemCommand(&o.doc, id, QStringLiteral("Delete item")));
        QCOMPARE(o.doc.save().result, CollectionFile::SaveResult::Saved);
        QVERIFY(QFile::exists(picture));
        o.doc.undoStack()->undo();
        // After undo and a save, a separate document with its own storage finds the item with the
        // picture's number and reads a 40×60 image, so both the file and the picture survived.
        QCOMPARE(o.doc.save().result, CollectionFile::SaveResult::Saved);
        {
            CStorage storage;
            CDocument again(&storage, o.settings.folders());
            QCOMPARE(again.open(o.path), int(CollectionFile::Ok));
            const ItemRec *back = again.collection()->itemById(id);
            QVERIFY(back);
            QCOMPARE(back->values.at(images).intList(), QList<qint32>{n});
            QCOMPARE(storage.getImage(n).size(), cover.size());
        }

        // Once no command holds it, the next save prunes the picture.
        o.doc.undoStack()->redo();
        o.doc.undoStack()->clear();
        o.doc.markModified();
        QCOMPARE(o.doc.save().result, CollectionFile::SaveResult::Saved);
        QVERIFY(!QFile::exists(picture));
    }

    // A person's photo stays too while removing the person can be undone.
    void photosOfUndoablePersonChangesStay()
    {
        Opened o;
        QVERIFY(openBooks(o, 1));
        CCollectionDB *db = o.doc.collection();
        QImage cover(40, 60, QImage::Format_RGB32);
        cover.fill(Qt::darkRed);
        const qint32 photo = o.storage.addImage(cover);
        const QString photoFile = o.storage.imageFileName(quint32(photo));
        PersonRec anne;
        anne.lastName = QStringLiteral("Nobody");
        anne.photos = {photo};
        // The persons are replaced directly by this one person, so markModified is needed before
        // the save.
        db->persons = {anne};
        o.doc.markModified();
        QCOMPARE(o.doc.save().result, CollectionFile::SaveResult::Saved);
        // A Persons step that removes every person. Its undo still holds the photo, so the save
        // below keeps the file.
        QVERIFY(CCollectionStateCommand::record(&o.doc, QStringLiteral("Authors Manager"), CollectionState::Persons,
                                                [db] { db->persons.clear(); }));
        QCOMPARE(o.doc.save().result, CollectionFile::SaveResult::Saved);
        QVERIFY(QFile::exists(photoFile));
        o.doc.undoStack()->undo();
        QCOMPARE(db->persons.value(0).photos, QList<qint32>{photo});

        // The stack is cleared first and the persons are then cleared outside it, so no step and
        // no person holds the photo and the save deletes it.
        o.doc.undoStack()->clear();
        db->persons.clear();
        o.doc.markModified();
        QCOMPARE(o.doc.save().result, CollectionFile::SaveResult::Saved);
        QVERIFY(!QFile::exists(photoFile));
    }

    // A failed Save as leaves every part of the location as it was, and the
    // collection still saves to its own file.
    void failedSaveAsKeepsTheLocation()
    {
        Opened o;
        QVERIFY(openBooks(o, 2));
        CCollectionDB *db = o.doc.collection();
        // Every part of the location, the storage folders and the file identity is captured so
        // that each can be compared after the failed Save as.
        const CollectionLocation location = db->location;
        const QString filePath = db->location.filePath(), base = db->location.pictureFolderName();
        const QString name = db->name, id = db->collectionId;
        const QString images = o.storage.imageFolder(), cache = o.storage.cacheFolder();
        QVERIFY(location.isSet());
        QVERIFY(!images.isEmpty());
        QVERIFY(!cache.isEmpty());
        const FileIdentity identity = db->diskIdentity;

        // A write-protected file is never replaced, whoever runs the save.
        const QString target = o.dir.filePath(QStringLiteral("Locked.bth"));
        QFile locked(target);
        QVERIFY(locked.open(QIODevice::WriteOnly));
        locked.write("keep me");
        locked.close();
        // Only read permission for owner and group, so the target cannot be opened for writing.
        QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadGroup));

        const CDocument::SaveAsReport report = o.doc.saveAs(target, QStringLiteral("New"));
        QCOMPARE(report.outcome, CDocument::SaveAsReport::SaveFailed);
        // The report names the failure as ReadOnly, and every value captured above is checked to
        // be unchanged.
        QCOMPARE(report.save.result, CollectionFile::SaveResult::ReadOnly);
        QVERIFY(db->location == location);
        QCOMPARE(db->location.filePath(), filePath);
        QCOMPARE(db->location.pictureFolderName(), base);
        QCOMPARE(db->name, name);
        QCOMPARE(db->collectionId, id);
        QCOMPARE(o.storage.imageFolder(), images);
        QCOMPARE(o.storage.cacheFolder(), cache);
        QVERIFY(db->diskIdentity.sameFile(identity));
        QCOMPARE(db->diskIdentity.path, identity.path);
        QVERIFY(o.doc.isModified());
        QFile kept(target);
        // The protected file still holds exactly the bytes written into it.
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("keep me"));

        // The collection still saves to its original file.
        QCOMPARE(o.doc.save().result, CollectionFile::SaveResult::Saved);
        QCOMPARE(o.doc.filePath(), QFileInfo(o.path).absoluteFilePath());
    }

    void saveAsMovesTheCollection()
    {
        Opened o;
        QVERIFY(openBooks(o, 2));
        // The target has no ".bth" ending. The ".2" does not count as one, and the saved path must
        // be Copy.2.bth.
        const QString target = o.dir.filePath(QStringLiteral("Copy.2"));
        const CDocument::SaveAsReport report = o.doc.saveAs(target, QStringLiteral("New"));
        QCOMPARE(report.outcome, CDocument::SaveAsReport::Saved);
        QCOMPARE(o.doc.filePath(), QFileInfo(target + QStringLiteral(".bth")).absoluteFilePath());
        // The image folder moves to a folder named after the target without the ending, beside the
        // new file.
        QCOMPARE(o.storage.imageFolder(), o.dir.filePath(QStringLiteral("Copy.2/")));
        QVERIFY(!o.doc.isModified());
        // The original collection file stays where it was.
        QVERIFY(QFile::exists(o.path));
        CStorage storage;
        CDocument copy(&storage, o.settings.folders());
        QCOMPARE(copy.open(o.doc.filePath()), int(CollectionFile::Ok));
        // The second argument of saveAs is added to the name after a space: "Shelf" becomes "Shelf
        // New".
        QCOMPARE(copy.collection()->name, QStringLiteral("Shelf New"));
    }

    // Finding by id keeps up with items moving, however they moved.
    void itemsFoundById()
    {
        CCollectionDB db(nullptr);
        // Six books, whose ids are read back in list order as the reference for every lookup
        // below.
        makeBooks(&db, 6);
        const QList<qint32> all = ids(db);
        for (int i = 0; i < all.size(); ++i)
            QCOMPARE(db.findItem(all.at(i)), i);
        // After takeItem(1) the later items shift down by one, so the last id, once at index 5, is
        // found at 4.
        ItemPtr taken = db.takeItem(1);
        QCOMPARE(db.findItem(all.at(1)), -1);
        QCOMPARE(db.findItem(all.at(5)), 4);
        // Moved with the list's own move, without any collection method. Order [0,2,3,4,5] by
        // original index becomes [2,3,4,5,0], and findItem must still give the current indices.
        db.items.move(0, 4); // moved behind the collection's back
        QCOMPARE(db.findItem(all.at(0)), 4);
        QCOMPARE(db.findItem(all.at(2)), 0);
        // Inserting at 1 gives [2,1,3,4,5,0], and itemById returns the very object that was taken.
        db.insertItem(1, taken);
        QCOMPARE(db.findItem(all.at(1)), 1);
        QCOMPARE(db.itemById(all.at(1)), taken.get());
        // An id no item has gives -1.
        QCOMPARE(db.findItem(12345), -1);
    }
};

// QTEST_MAIN supplies main. It runs every private slot in order of declaration, and for each slot
// ending in _data it first runs that function, then the test once per row.
QTEST_MAIN(TestDocument)
#include "tst_document.moc"
