// What a screen reader and a German reader see: every control of the
// collection window and of its dialogs that the keyboard reaches has a name
// (in the language shown), each dialog belongs to the window, and no label
// or button of a German dialog is narrower than its text.
#include "app/appsettings.h"
#include "app/th.h"
#include "app/translator.h"
#include "data/collectiondb.h"
#include "data/collectionfile.h"
#include "editing/entrydlg.h"
#include "testenv.h"
#include "ui/dialogframe.h"
#include "ui/infodlg.h"
#include "window/collector.h"
#include "window/collectoractions.h"
#include "window/datagrid.h"
#include "window/listwidget.h"
#include "window/statuswidget.h"
#include "windowfixtures.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QRadioButton>
#include <QToolButton>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QSet>
#include <QStackedWidget>
#include <QWindow>
#include <QtTest>

namespace {

enum class Opened {
    Window,
    Settings,
    ItemForm,
    QuickAdd,
    FilterEditor,
    Report,
    AuthorsManager,
    CategoryManager,
    OpenCollection,
    Message
};

void setLanguage(const QString &language)
{
    CAppSettings s;
    s.load();
    s.language = language;
    s.save();
}

// Describes a widget for a failure message.
QString describe(const QWidget *w)
{
    QString text;
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        text = b->text();
    else if (auto *l = qobject_cast<const QLabel *>(w))
        text = l->text();
    return QStringLiteral("%1 \"%2\" (%3)")
        .arg(QString::fromLatin1(w->metaObject()->className()), text,
             w->objectName().isEmpty() ? w->toolTip() : w->objectName());
}

// Walks the accessible tree under the window's interface: each widget the
// keyboard reaches by Tab (shown and enabled) must have a name. The items
// of lists and tables are not walked: they are named by their texts.
void unnamedControls(QAccessibleInterface *iface, QSet<QObject *> &seen, QStringList &out, int depth = 0)
{
    if (!iface || depth > 40)
        return;
    QObject *object = iface->object();
    if (object) {
        if (seen.contains(object))
            return;
        seen.insert(object);
    }
    auto *widget = qobject_cast<QWidget *>(object);
    if (widget && widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus)
        && !widget->focusProxy() && iface->text(QAccessible::Name).trimmed().isEmpty())
        out << describe(widget);
    switch (iface->role()) {
    case QAccessible::Table:
    case QAccessible::List:
    case QAccessible::Tree:
    case QAccessible::ComboBox:
        return;
    default:
        break;
    }
    for (int i = 0; i < iface->childCount(); ++i)
        unnamedControls(iface->child(i), seen, out, depth + 1);
}

// The width a button's text (and picture) needs, its widest line.
int buttonNeeds(const QAbstractButton *b)
{
    if (qobject_cast<const QCheckBox *>(b) || qobject_cast<const QRadioButton *>(b))
        return b->sizeHint().width();
    int text = 0;
    for (QString line : b->text().split(QLatin1Char('\n'))) {
        line.remove(QLatin1Char('&'));
        text = qMax(text, b->fontMetrics().horizontalAdvance(line));
    }
    const int picture = b->icon().isNull() ? 0 : b->iconSize().width();
    auto *tool = qobject_cast<const QToolButton *>(b);
    if (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
        return picture; // the text is its name only
    if (tool && tool->toolButtonStyle() == Qt::ToolButtonTextUnderIcon)
        return qMax(text, picture) + 2;
    return text + (picture ? picture + 4 : 0) + 6;
}

// Labels and buttons of the window narrower than their texts need. A panel
// the user closed (no width) is left out.
QStringList cutTexts(QWidget *window)
{
    QStringList out;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisible() || w->window() != window || w->width() == 0)
            continue;
        auto *label = qobject_cast<QLabel *>(w);
        auto *button = qobject_cast<QAbstractButton *>(w);
        int needs = 0;
        if (label && !label->wordWrap() && !label->text().isEmpty() && label->pixmap().isNull())
            needs = label->sizeHint().width();
        else if (button && !button->text().isEmpty())
            needs = buttonNeeds(button);
        if (w->width() < needs)
            out << describe(w) + QStringLiteral(": %1 < %2").arg(w->width()).arg(needs);
    }
    return out;
}

} // namespace

class TestAccessibleNames : public QObject
{
    Q_OBJECT
    TestHome *home = nullptr;
    QTemporaryDir work;

    using Window = ShownWindow;

    // Opens the dialog as the user does; check runs on its frame (on the
    // window itself for Opened::Window), which is then closed.
    void open(Window &w, Opened which, const std::function<void(QWidget *)> &check)
    {
        if (which == Opened::Window) {
            check(&w.th);
            return;
        }
        whenShown<CDialogFrame>([check](CDialogFrame *f) {
            check(f);
            f->finish(QDialog::Rejected);
        });
        switch (which) {
        case Opened::Settings:
            w.c->OnPreferences();
            break;
        case Opened::ItemForm:
            w.c->OnEditItem();
            break;
        case Opened::QuickAdd:
            w.c->OnAddItem();
            break;
        case Opened::FilterEditor:
            w.c->OnFilter();
            break;
        case Opened::Report:
            w.c->OnReport();
            break;
        case Opened::AuthorsManager:
            w.c->OnAuthorsMgr();
            break;
        case Opened::CategoryManager:
            w.c->OnCategoryManager();
            break;
        case Opened::OpenCollection:
            w.c->OnOpenDoc();
            break;
        case Opened::Message:
            InfoPages::question(w.c->settings(), w.c, QStringLiteral("Question"), QStringLiteral("Sure?"));
            break;
        case Opened::Window:
            break;
        }
    }

    static void addRows(const char *language)
    {
        const std::pair<const char *, Opened> rows[] = {
            {"window", Opened::Window},
            {"settings", Opened::Settings},
            {"item form", Opened::ItemForm},
            {"quick add", Opened::QuickAdd},
            {"filter editor", Opened::FilterEditor},
            {"report", Opened::Report},
            {"authors manager", Opened::AuthorsManager},
            {"category manager", Opened::CategoryManager},
            {"open collection", Opened::OpenCollection},
            {"message page", Opened::Message},
        };
        for (const auto &[name, which] : rows)
            QTest::addRow("%s, %s", name, language) << QString::fromLatin1(language) << which;
    }

private slots:
    void initTestCase()
    {
        home = new TestHome;
        writeQuietSettings();
    }
    void cleanupTestCase()
    {
        setLanguage(QStringLiteral("English"));
        delete home;
    }

    // Each control the keyboard reaches has a name, in the language shown;
    // each dialog is a dialog of the window.
    void everyControlHasAName_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<Opened>("which");
        addRows("English");
        addRows("Deutsch");
    }
    void everyControlHasAName()
    {
        QFETCH(QString, language);
        QFETCH(Opened, which);
        setLanguage(language);
        Window w(work.filePath(QStringLiteral("Names%1.bth").arg(int(which))));
        QVERIFY(QTest::qWaitForWindowActive(&w.th));
        bool checked = false;
        QStringList unnamed;
        QWindow *transientParent = nullptr;
        open(w, which, [&](QWidget *frame) {
            checked = true;
            QSet<QObject *> seen;
            unnamedControls(QAccessible::queryAccessibleInterface(frame), seen, unnamed);
            if (frame != &w.th && frame->windowHandle())
                transientParent = frame->windowHandle()->transientParent();
        });
        QVERIFY(checked);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1Char('\n'))));
        if (which != Opened::Window)
            QCOMPARE(transientParent, w.th.windowHandle());
        // The frame's glyph buttons are named in the language shown.
        if (which == Opened::Window) {
            const bool german = language == QLatin1String("Deutsch");
            QCOMPARE(w.c->ui()->exitButton->accessibleName(),
                     german ? QStringLiteral("Schließen") : QStringLiteral("Close"));
            QCOMPARE(w.c->ui()->maxButton->accessibleName(),
                     german ? QStringLiteral("Maximieren") : QStringLiteral("Maximize"));
            QCOMPARE(w.c->ui()->minButton->accessibleName(),
                     german ? QStringLiteral("Minimieren") : QStringLiteral("Minimize"));
        }
    }

    // In German, the longer texts fit: no label or button is narrower than
    // its text needs.
    void germanTextsFit_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<Opened>("which");
        addRows("Deutsch");
    }
    void germanTextsFit()
    {
        QFETCH(QString, language);
        QFETCH(Opened, which);
        setLanguage(language);
        Window w(work.filePath(QStringLiteral("Fit%1.bth").arg(int(which))));
        QVERIFY(QTest::qWaitForWindowActive(&w.th));
        // The status line with its longest everyday text.
        w.c->statusWidget()->ShowMessage(thTr(QStringLiteral("Starting Vorlix Vider Tomeharbourage...")));
        QStringList cut;
        bool checked = false;
        open(w, which, [&](QWidget *frame) {
            checked = true;
            cut = cutTexts(frame);
            // Every page of the item form.
            if (auto *form = frame->findChild<CEntryDlg *>()) {
                for (int page = 1; page < form->pages->count(); ++page) {
                    form->pageList->setCurrentRow(page);
                    QApplication::processEvents();
                    cut += cutTexts(frame);
                }
            }
        });
        QVERIFY(checked);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
        if (which == Opened::Window) {
            // The status line, which draws its text, is wide enough for it
            // and stays inside the window.
            const QString starting = thTr(QStringLiteral("Starting Vorlix Vider Tomeharbourage..."));
            CStatusWidget *status = w.c->statusWidget();
            QVERIFY(status->width() >= QFontMetrics(CStatusWidget::textFont()).horizontalAdvance(starting));
            QVERIFY(w.c->rect().contains(status->geometry()));
            // A column caption too long for its column is whole in its tooltip.
            QHeaderView *header = w.c->views()->grid->horizontalHeader();
            for (int s = 0; s < header->count(); ++s) {
                const QString caption = header->model()->headerData(s, Qt::Horizontal).toString();
                if (header->fontMetrics().horizontalAdvance(caption) > header->sectionSize(s))
                    QCOMPARE(header->model()->headerData(s, Qt::Horizontal, Qt::ToolTipRole).toString(), caption);
            }
        }
    }
};

QTEST_MAIN(TestAccessibleNames)
#include "tst_accessiblenames.moc"
