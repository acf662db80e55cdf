#pragma once
// The one way a command opens its collection: read it (under the save lock
// when it writes it back), and ask for its password.

#include "cli/options.h"
#include "data/collectiondb.h"
#include "data/collectionfile.h"
#include "data/storage.h"

#include <functional>

// How a command uses the collection's pictures.
enum class Pictures {
    Untouched, // no image store: reading makes no folders and rebuilds no thumbnails
    Used // the image store, to write or copy pictures
};

// A collection for a command to read into. Each command reads one
// collection and the tool ends with the command, so the items are not freed
// one by one at the end: the system takes the memory back at once when the
// process exits.
struct Collection {
    // The image store of a command that writes; the icon cache is the
    // program's, not the tool's.
    struct Store : CStorage {
        Store() { keepIconCache = false; }
    };
    Store storage;
    CCollectionDB db;
    CollectionFile::ReadDetails details;
    Collection(const Request &r, Pictures pictures);
    ~Collection();
};

bool isProtected(const CCollectionDB &db);

// Reads the collection at r.path into c. With a lock, the file stays locked
// from reading it to writing it back, so that no other save comes in
// between. Pictures that were damaged and left out are named as warnings
// unless quiet. Returns kGoOn to go on, else the exit code.
int readCollection(const Request &r, Collection &c, CollectionFile::Lock *lock = nullptr, bool quiet = false);

// readCollection, then the password the request gave is checked against a
// protected collection's. Returns kGoOn to go on, else the exit code.
int openCollection(const Request &r, Collection &c, CollectionFile::Lock *lock = nullptr);

// Opens the file under its lock, lets change() alter the collection and
// saves it with the safe save; prints done, the path and where the previous
// file is. change() returns kGoOn to save, else the exit code.
int rewrite(const Request &r, const std::function<int(CCollectionDB &)> &change, const QString &done);
