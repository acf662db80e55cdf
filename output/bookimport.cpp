#include "output/bookimport.h"
#include "output/bookimportbuilder.h"

#include "data/collectiondb.h"
#include "data/fieldtypes.h"
#include "data/storage.h"
#include "editing/imagelist.h"
#include "lookup/lookupitem.h"

#include <cmath>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace BookImport {

namespace {

// detect; a zip is taken for a Tellico collection without looking inside
// when lookInZips is false (the reading then says whether it is one, which
// spares opening a large zip twice).
Kind detectKind(const QString &path, bool lookInZips)
{
    const QFileInfo info(path);
    if (info.isDir())
        return QFileInfo(QDir(path).filePath(QStringLiteral("metadata.db"))).isFile() ? Kind::Calibre : Kind::Unknown;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return Kind::Unknown;
    const QByteArray start = f.read(16);
    if (start.startsWith(QByteArrayLiteral("SQLite format 3")))
        return Kind::Calibre;
    if (start.startsWith(QByteArrayLiteral("PK\x03\x04")) && (!lookInZips || zipHoldsTellico(path)))
        return Kind::Tellico;
    f.seek(0);
    if (isLibraryThing(f.read(4096)))
        return Kind::LibraryThing;
    return Kind::Unknown;
}

} // namespace

Kind detect(const QString &path)
{
    return detectKind(path, true);
}

Result readSource(CCollectionDB &db, const QString &path, const Limits &limits, const Csv::Progress &progress)
{
    Result r;
    r.kind = detectKind(path, false);
    if (!QFileInfo::exists(path)) {
        r.status = Result::CannotOpen;
        return r;
    }
    if (r.kind == Kind::Unknown) {
        r.status = Result::NotRecognised;
        return r;
    }
    Builder b(db, r, progress);
    if (r.kind == Kind::Tellico)
        readTellico(b, path, limits);
    else if (r.kind == Kind::LibraryThing)
        readLibraryThing(b, path, limits);
    else
        readCalibre(b, path, limits);
    b.finish();
    if (r.status == Result::NotRecognised)
        r.kind = Kind::Unknown;
    return r;
}

QStringList reportLines(const Result &r, const TextTranslator &translate)
{
    auto tr = [&translate](const char *text) { return translated(translate, QString::fromUtf8(text)); };
    // The first ten names, then "…".
    auto someOf = [](const QStringList &names) {
        return names.mid(0, 10).join(QStringLiteral(", "))
               + (names.size() > 10 ? QStringLiteral(", \u2026") : QString());
    };
    QStringList lines;
    const qsizetype n = r.import.items.size();
    lines << (n == 1 ? tr("1 book was added") : tr("%1 books were added").arg(n));
    if (r.pictures > 0)
        lines << tr("Pictures stored:") + QLatin1Char(' ') + QString::number(r.pictures);
    if (!r.skipped.isEmpty()) {
        lines << tr("Skipped:");
        for (const QString &s : r.skipped.mid(0, 20))
            lines << QStringLiteral("  ") + s;
        if (r.skipped.size() > 20)
            lines << QStringLiteral("  \u2026");
    }
    if (!r.missingPictures.isEmpty())
        lines << tr("Pictures missing from the source:") + QLatin1Char(' ') + someOf(r.missingPictures);
    if (!r.unwrittenPictures.isEmpty())
        lines << tr("Pictures that could not be stored:") + QLatin1Char(' ') + someOf(r.unwrittenPictures);
    if (!r.notMapped.isEmpty())
        lines << tr("Kept in the notes (no field of their own):") + QLatin1Char(' ')
                     + r.notMapped.join(QStringLiteral(", "));
    for (const auto &u : r.import.unknownChoices)
        if (!u.values.isEmpty())
            lines << tr("New choices:") + QLatin1Char(' ') + translated(translate, r.choiceFields.value(u.field))
                         + QStringLiteral(": ") + someOf(u.values);
    return lines;
}

QString errorText(const Result &r, const TextTranslator &translate)
{
    auto tr = [&translate](const char *text) { return translated(translate, QString::fromUtf8(text)); };
    switch (r.status) {
    case Result::Ok:
    case Result::Cancelled: // asked for: nothing to tell
        return QString();
    case Result::CannotOpen:
        return tr("The file cannot be opened.") + (r.error.isEmpty() ? QString() : QLatin1Char('\n') + r.error);
    case Result::NotRecognised:
        return tr("This is neither a Tellico collection (.tc), a calibre library (a folder with metadata.db) nor "
                  "a LibraryThing export (.tsv or .json); nothing was imported.");
    case Result::Refused:
        return tr("The source was not imported:") + QLatin1Char(' ') + r.error;
    }
    return QString();
}

// Builder ---------------------------------------------------------------------

Builder::Builder(CCollectionDB &collection, Result &result, const Csv::Progress &progress)
    : db(collection), r(result), names(collection), m_progress(progress)
{
    r.import.personsBefore = db.persons;
    r.import.nextItemId = db.nextItemId;
    store = db.storage();
    const QString folder = store ? store->imageFolder() : QString();
    if (folder.isEmpty() || !QDir().mkpath(folder))
        store = nullptr;
}

int Builder::field(const char *key) const
{
    // Asked for many times a book: the answers are kept (the import adds
    // choices, never fields).
    const std::string_view k(key);
    if (const auto known = m_fieldOf.find(k); known != m_fieldOf.end())
        return known->second;
    const int f = db.findField(QString::fromLatin1(key));
    m_fieldOf.emplace(std::string(k), f);
    return f;
}

ItemPtr Builder::newItem()
{
    auto item = std::make_shared<ItemRec>();
    db.initItem(item.get());
    db.copyValues(&db.defaults, item.get());
    // A book the source gave no rating has none here either (a new item's
    // rating would be one star).
    if (const int f = field("rating"); f >= 0 && db.fields.at(f).type == FT::Rating)
        item->values[f].setInt(0);
    return item;
}

void Builder::setText(ItemRec &item, const char *key, const QString &text)
{
    const int f = field(key);
    if (f < 0 || text.trimmed().isEmpty())
        return;
    FieldValue &v = item.values[f];
    switch (db.fields.at(f).type) {
    case FT::Integer:
    case FT::Rating:
        v.setInt(text.trimmed().toInt());
        break;
    case FT::Number:
        v.setDouble(text.trimmed().toDouble());
        break;
    case FT::TextList:
        v.setTextList({text.trimmed()});
        break;
    case FT::CategorySet:
        setChoices(item, key, {text});
        break;
    default:
        v.setText(text.trimmed());
    }
}

void Builder::setChoices(ItemRec &item, const char *key, const QStringList &values)
{
    const int f = field(key);
    if (f < 0 || db.fields.at(f).type != FT::CategorySet)
        return;
    QList<qint32> chosen;
    for (const QString &raw : values) {
        const QString value = raw.simplified();
        if (value.isEmpty())
            continue;
        QStringList &choices = db.fields[f].choices;
        qsizetype i = -1;
        for (qsizetype c = 0; c < choices.size() && i < 0; ++c)
            if (choices.at(c).compare(value, Qt::CaseInsensitive) == 0)
                i = c;
        if (i < 0) {
            // A value the field does not offer yet becomes a choice, so that
            // nothing the source held is left out.
            auto &before = r.import.choicesBefore;
            if (std::none_of(before.cbegin(), before.cend(), [f](const auto &p) { return p.first == f; }))
                before.append({f, choices});
            auto it = std::find_if(r.import.unknownChoices.begin(), r.import.unknownChoices.end(),
                                   [f](const Csv::UnknownChoices &u) { return u.field == f; });
            if (it == r.import.unknownChoices.end()) {
                r.import.unknownChoices.append(Csv::UnknownChoices{f, {}});
                r.choiceFields.insert(f, db.fields.at(f).caption);
                it = r.import.unknownChoices.end() - 1;
            }
            it->values.append(value);
            choices.append(value);
            i = choices.size() - 1;
        }
        if (!chosen.contains(qint32(i)))
            chosen.append(qint32(i));
    }
    item.values[f].setIntList(chosen);
}

void Builder::setAuthors(ItemRec &item, const QStringList &authors)
{
    const int f = field("authors");
    if (f < 0)
        return;
    QStringList list;
    for (const QString &a : authors)
        if (const QString name = names(a.simplified()); !name.isEmpty())
            list.append(name);
    if (db.fields.at(f).type == FT::TextList)
        item.values[f].setTextList(list);
    else
        setText(item, "authors", list.join(QStringLiteral("; ")));
}

void Builder::setLanguage(ItemRec &item, const QString &language)
{
    setText(item, "lang", LookupItem::languageName(db, language));
}

void Builder::setStars(ItemRec &item, double stars)
{
    if (!(stars > 0))
        return;
    setText(item, "rating", QString::number(int(std::lround(std::min(stars, 5.0)))));
    if (stars != std::round(stars) || stars > 5)
        addNote(QStringLiteral("Rating"), QString::number(stars));
}

void Builder::addNote(const QString &caption, const QString &value)
{
    if (value.trimmed().isEmpty())
        return;
    m_noteLines.append(caption + QStringLiteral(": ") + value.trimmed());
    if (!r.notMapped.contains(caption))
        r.notMapped.append(caption);
}

void Builder::addNotesText(const QString &text)
{
    if (!text.trimmed().isEmpty())
        m_notesText.append(text.trimmed());
}

// The pictures of an import, in the order asked for: one thread loads each
// and checks it (CStorage::PictureWriter::fileBytes), another writes what
// passed under the next number, so that reading the source, the pictures'
// reading and their writing go on at once. Each job holds only how to load
// its picture; at most kInFlight loaded pictures wait to be written. Jobs
// come and go in handfuls, so that the threads wake each other seldom.
class Builder::PictureThread
{
public:
    struct Job {
        ItemPtr item;
        QString name;
        std::function<QByteArray()> load;
        QByteArray file; // what is to be written; empty when refused
        qint32 number = -1;
        bool refused = false;
    };

    explicit PictureThread(const CStorage &store) : writer(store)
    {
        m_loader = std::thread([this] { load(); });
        m_writer = std::thread([this] { write(); });
    }
    ~PictureThread() { wait(); }

    void push(Job job)
    {
        m_coming.push_back(std::move(job));
        if (m_coming.size() >= kHandful)
            hand();
    }
    // No more jobs come.
    void close()
    {
        hand();
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = true;
        m_work.notify_one();
    }
    // The jobs not taken yet are left undone.
    void stop()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopped = m_closed = true;
        m_work.notify_one();
        m_loadedMore.notify_one();
    }
    // Whether every job is done (or left), waiting at most for a while.
    bool finished(std::chrono::milliseconds wait)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_ended.wait_for(lock, wait, [this] { return m_done; });
    }
    // Jobs the writer is done with, of all.
    std::pair<qint64, qint64> count()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return {qint64(m_written), qint64(m_jobs.size())};
    }
    // The jobs, numbered, once every one is done (or left).
    std::deque<Job> &wait()
    {
        close();
        if (m_loader.joinable())
            m_loader.join();
        if (m_writer.joinable())
            m_writer.join();
        return m_jobs;
    }

    CStorage::PictureWriter writer;

private:
    static constexpr std::size_t kInFlight = 64;
    static constexpr std::size_t kHandful = 16;

    void hand()
    {
        if (m_coming.empty())
            return;
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (Job &job : m_coming)
            m_jobs.push_back(std::move(job));
        m_coming.clear();
        if (m_loaderWaits)
            m_work.notify_one();
    }

    // A deque keeps its elements in place while more are pushed.
    void load()
    {
        for (std::size_t next = 0;; ++next) {
            Job *job = nullptr;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_loaded = next;
                if (m_writerWaits && (m_loaded >= m_written + kHandful || next == m_jobs.size()))
                    m_loadedMore.notify_one();
                if (!m_stopped && (next == m_jobs.size() || next >= m_written + kInFlight)) {
                    if (m_closed && next == m_jobs.size())
                        break;
                    // Wakes for a handful of new jobs, or room for half as many as may wait.
                    m_loaderWaits = true;
                    m_work.wait(lock, [&] {
                        return m_stopped || (m_closed && next == m_jobs.size())
                               || (next < m_jobs.size() && next + kInFlight / 2 <= m_written + kInFlight);
                    });
                    m_loaderWaits = false;
                }
                if (m_stopped || next == m_jobs.size())
                    break;
                job = &m_jobs[next];
            }
            job->file = writer.fileBytes(job->load(), CStorage::PictureCheck::Header);
            job->refused = job->file.isEmpty();
        }
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_loaderDone = true;
        m_loadedMore.notify_one();
    }

    void write()
    {
        for (;;) {
            Job *job = nullptr;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                if (m_loaderWaits && m_loaded + kInFlight / 2 <= m_written + kInFlight)
                    m_work.notify_one();
                if (!m_stopped && m_written == m_loaded && !m_loaderDone) {
                    m_writerWaits = true;
                    m_loadedMore.wait(lock, [&] { return m_stopped || m_loaderDone || m_written < m_loaded; });
                    m_writerWaits = false;
                }
                if (m_stopped || (m_loaderDone && m_written == m_loaded)) {
                    m_done = true;
                    m_ended.notify_all();
                    return;
                }
                job = &m_jobs[m_written];
            }
            if (!job->refused)
                job->number = writer.writeFile(job->file);
            job->file = QByteArray();
            const std::lock_guard<std::mutex> lock(m_mutex);
            ++m_written;
        }
    }

    std::vector<Job> m_coming; // the reading thread's own, until handed over
    std::deque<Job> m_jobs;
    std::size_t m_loaded = 0; // jobs the loader is done with
    std::size_t m_written = 0; // jobs the writer is done with
    std::mutex m_mutex;
    std::condition_variable m_work; // the loader waits for jobs or room
    std::condition_variable m_loadedMore; // the writer waits for loaded jobs
    std::condition_variable m_ended; // the reading thread waits for the end
    bool m_loaderWaits = false;
    bool m_writerWaits = false;
    bool m_closed = false;
    bool m_stopped = false;
    bool m_loaderDone = false;
    bool m_done = false; // the writer ended
    std::thread m_loader;
    std::thread m_writer;
};

Builder::~Builder()
{
    // The thread stops before anything its jobs use goes.
    m_pictures.reset();
}

void Builder::addPicture(const ItemPtr &item, const QString &name, std::function<QByteArray()> load)
{
    const int f = field("images");
    if (f < 0 || !store || !item->values.at(f).holdsIntList())
        return;
    if (!m_pictures)
        m_pictures = std::make_unique<PictureThread>(*store);
    PictureThread::Job job;
    job.item = item;
    job.name = name;
    job.load = std::move(load);
    m_pictures->push(std::move(job));
}

void Builder::finishPictures()
{
    if (!m_pictures)
        return;
    // The pictures still to be written: their progress, and a way to stop.
    m_pictures->close();
    while (!m_pictures->finished(std::chrono::milliseconds(50))) {
        const auto [written, all] = m_pictures->count();
        if (r.status == Result::Ok && m_progress && !m_progress(900 + int(written * 100 / qMax<qint64>(all, 1)), 1000))
            r.status = Result::Cancelled;
        if (r.status != Result::Ok)
            m_pictures->stop();
    }
    const std::deque<PictureThread::Job> &jobs = m_pictures->wait();
    if (r.status != Result::Ok) {
        // Nothing is imported: the pictures written for it go again.
        for (const PictureThread::Job &job : jobs)
            if (job.number >= 0)
                QFile::remove(store->imageFileName(quint32(job.number)));
        m_pictures.reset();
        return;
    }
    const int f = field("images");
    // Each picture named once (a source may give one to several books);
    // looked up in a set, as a full disk may leave thousands to name.
    QSet<QString> named(r.missingPictures.cbegin(), r.missingPictures.cend());
    for (const PictureThread::Job &job : jobs) {
        if (job.number < 0) {
            if (!named.contains(job.name)) {
                named.insert(job.name);
                (job.refused ? r.missingPictures : r.unwrittenPictures).append(job.name);
            }
            continue;
        }
        ItemRec &item = *job.item;
        QList<qint32> list = item.values.at(f).intList();
        ++r.pictures;
        list.append(job.number);
        item.values[f].setIntList(list);
        if (list.size() > 1)
            continue;
        // The first picture also gives the grid's thumbnail, which the views
        // make when they show it.
        for (int i = 0; i < db.fields.size() && i < item.values.size(); ++i) {
            if (fieldTypeInfo(db.fields.at(i).type).kind != ValueKind::Icon)
                continue;
            IconValue icon;
            icon.imageNo = job.number;
            icon.cacheKey = newCacheKey() * 1000 + (r.pictures % 1000);
            item.values[i] = FieldValue::ofIcon(icon);
            break;
        }
    }
    store->adopt(m_pictures->writer);
    m_pictures.reset();
}

void Builder::add(const ItemPtr &item)
{
    QStringList notes = m_notesText;
    if (!m_noteLines.isEmpty())
        notes.append(m_noteLines.join(QLatin1Char('\n')));
    m_notesText.clear();
    m_noteLines.clear();
    const int f = field("notes");
    if (f >= 0 && !notes.isEmpty()) {
        const QString before = item->values.at(f).text();
        item->values[f].setText((before.isEmpty() ? QString() : before + QStringLiteral("\n\n"))
                                + notes.join(QStringLiteral("\n\n")));
    }
    r.import.items.append(item);
}

void Builder::discardNotes()
{
    m_notesText.clear();
    m_noteLines.clear();
}

bool Builder::going(qint64 done, qint64 total)
{
    if (r.status == Result::Cancelled)
        return false;
    if (!m_progress || total <= 0)
        return true;
    // Reading the source is nine tenths of the way; the pictures still being
    // written when it ends are the rest.
    const int shown = int(std::clamp<qint64>(done * 900 / total, 0, 900));
    if (shown == m_shown)
        return true;
    m_shown = shown;
    if (!m_progress(shown, 1000)) {
        r.status = Result::Cancelled;
        return false;
    }
    return true;
}

void Builder::finish()
{
    finishPictures();
    // The collection stays as it was; the result says what the import adds.
    Csv::ImportResult &ir = r.import;
    ir.personsAfter = db.persons;
    db.persons = ir.personsBefore;
    for (const auto &[f, before] : std::as_const(ir.choicesBefore)) {
        ir.choicesAfter.append({f, db.fields.at(f).choices});
        db.fields[f].choices = before;
    }
    std::swap(ir.nextItemId, db.nextItemId);
    if (r.status != Result::Ok) {
        ir.items.clear();
        ir.personsAfter = ir.personsBefore;
        ir.nextItemId = db.nextItemId;
        ir.choicesBefore.clear();
        ir.choicesAfter.clear();
        ir.unknownChoices.clear();
    }
}

} // namespace BookImport
