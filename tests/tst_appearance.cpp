// How the window looks: thumbnail captions, column captions too long for
// their columns, and menus, popups and dialogs readable in every colour
// scheme. Everything is rendered offscreen.
#include "app/appsettings.h"
#include "ui/dialogparts.h"
#include "app/settingsdlg.h"
#include "app/th.h"
#include "app/backupmanagerdlg.h"
#include "data/collectiondb.h"
#include "filters/datafilterdlg.h"
#include "setup/defaultstructure.h"
#include "testenv.h"
#include "editing/catmanagerdlg.h"
#include "window/categorylist.h"
#include "window/collector.h"
#include "window/collectoractions.h"
#include "window/datagrid.h"
#include "window/listwidget.h"
#include "windowfixtures.h"

#include <QActionGroup>
#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QToolButton>
#include <QtTest>

namespace {

// The bands of rows inside rect that hold dark ink on a light ground.
QList<QPair<int, int>> inkBands(const QImage &img, const QRect &rect)
{
    QList<QPair<int, int>> bands;
    int start = -1;
    for (int y = rect.top(); y <= rect.bottom() + 1; ++y) {
        bool ink = false;
        if (y <= rect.bottom())
            for (int x = rect.left(); x <= rect.right() && !ink; ++x)
                ink = qGray(img.pixel(x, y)) < 140;
        if (ink && start < 0)
            start = y;
        if (!ink && start >= 0) {
            bands.append({start, y - 1});
            start = -1;
        }
    }
    return bands;
}

// Relative luminance and contrast ratio as the web's accessibility rules define them.
double luminance(QRgb c)
{
    auto lin = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(qRed(c)) + 0.7152 * lin(qGreen(c)) + 0.0722 * lin(qBlue(c));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of the text inside rect against its ground: the ground is the
// commonest colour there, the text the pixel that stands out most from it.
double textContrast(const QImage &img, const QRect &rect)
{
    const QRect r = rect.intersected(img.rect());
    QHash<QRgb, int> counts;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[img.pixel(x, y) | 0xff000000];
    QRgb ground = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            ground = it.key();
        }
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, contrast(it.key(), ground));
    return best;
}

// Text needs 4.5:1 against its ground; greyed-out (disabled) entries 3:1.
constexpr double kText = 4.5;
constexpr double kDisabled = 3.0;

// Checks every entry of a shown menu (the second one highlighted).
void checkMenu(QMenu *menu, const QString &what)
{
    QVERIFY(menu);
    QTRY_VERIFY(menu->isVisible());
    const QList<QAction *> actions = menu->actions();
    QVERIFY(actions.size() >= 2);
    menu->setActiveAction(actions.at(1));
    const QImage shot = menu->grab().toImage();
    for (QAction *a : actions) {
        if (a->isSeparator())
            continue;
        // The text part of the entry, right of the check mark's column.
        const QRect g = menu->actionGeometry(a).adjusted(24, 0, -4, 0);
        const double ratio = textContrast(shot, g);
        const double needed = a->isEnabled() ? kText : kDisabled;
        QVERIFY2(ratio >= needed,
                 qPrintable(
                     QStringLiteral("%1, entry \"%2\"%3: contrast %4")
                         .arg(what, a->text(), a == menu->activeAction() ? QStringLiteral(" (highlighted)") : QString())
                         .arg(ratio, 0, 'f', 2)));
    }
    menu->hide();
}

// Opens the combo's list and checks its current entry and one other entry.
void checkComboPopup(QComboBox *combo, const QString &what)
{
    QVERIFY(combo);
    QVERIFY(combo->count() >= 2);
    combo->setCurrentIndex(1);
    combo->showPopup();
    QAbstractItemView *view = combo->view();
    QWidget *popup = view->window();
    QTRY_VERIFY(popup->isVisible());
    QTest::qWait(50);
    const QImage shot = popup->grab().toImage();
    for (int row : {0, 1}) {
        const QModelIndex index = combo->model()->index(row, 0);
        const QRect r = view->visualRect(index);
        const QRect inPopup(view->viewport()->mapTo(popup, r.topLeft()), r.size());
        const double ratio = textContrast(shot, inPopup);
        QVERIFY2(ratio >= kText,
                 qPrintable(QStringLiteral("%1, %2 entry \"%3\": contrast %4")
                                .arg(what, row == 1 ? QStringLiteral("current") : QStringLiteral("other"),
                                     combo->itemText(row))
                                .arg(ratio, 0, 'f', 2)));
    }
    combo->hidePopup();
}

// Checks that the dialog's panel is opaque and that every label and button
// label on it reads on its ground.
void checkDialog(QWidget *content, const QString &what)
{
    QWidget *frame = content->window();
    QTest::qWait(50);
    // Where the frame is see-through the screen shows black (no compositor).
    const QImage shot = frame->grab().toImage();
    const QRect body = QRect(content->mapTo(frame, QPoint(0, 0)), content->size()).adjusted(12, 12, -12, -12);
    int opaque = 0;
    for (int y = body.top(); y <= body.bottom(); ++y)
        for (int x = body.left(); x <= body.right(); ++x)
            opaque += qAlpha(shot.pixel(x, y)) == 255;
    QVERIFY2(opaque == body.width() * body.height(),
             qPrintable(QStringLiteral("%1: %2 of %3 pixels of the panel are see-through")
                            .arg(what)
                            .arg(body.width() * body.height() - opaque)
                            .arg(body.width() * body.height())));
    int checked = 0;
    for (QLabel *l : content->findChildren<QLabel *>()) {
        if (!l->isVisible() || l->text().isEmpty())
            continue;
        const double ratio = textContrast(shot, QRect(l->mapTo(frame, QPoint(0, 0)), l->size()));
        QVERIFY2(
            ratio >= kText,
            qPrintable(QStringLiteral("%1, label \"%2\": contrast %3").arg(what, l->text()).arg(ratio, 0, 'f', 2)));
        ++checked;
    }
    for (QPushButton *b : content->findChildren<QPushButton *>()) {
        if (!b->isVisible() || b->text().isEmpty())
            continue;
        // Inside the button's border.
        const QRect r = QRect(b->mapTo(frame, QPoint(0, 0)), b->size()).adjusted(5, 5, -5, -5);
        const double ratio = textContrast(shot, r);
        QVERIFY2(
            ratio >= (b->isEnabled() ? kText : kDisabled),
            qPrintable(QStringLiteral("%1, button \"%2\": contrast %3").arg(what, b->text()).arg(ratio, 0, 'f', 2)));
        ++checked;
    }
    QVERIFY(checked >= 2);
}

// The application's style, passing everything on, that records each caption
// the grid's header hands it to draw and each sort arrow it draws there.
struct HeaderCaptions : QProxyStyle {
    struct Caption {
        QString text;
        QRect rect;
        Qt::Alignment alignment;
        QFont font;
    };
    mutable QList<Caption> captions;
    mutable QList<QRect> arrows;

    HeaderCaptions() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        if (element == CE_HeaderLabel && qobject_cast<const CCustomHeaderView *>(widget))
            if (auto *header = qstyleoption_cast<const QStyleOptionHeader *>(option))
                captions.append({header->text, header->rect, header->textAlignment, painter->font()});
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        if (element == PE_IndicatorHeaderArrow && qobject_cast<const CCustomHeaderView *>(widget))
            arrows.append(option->rect);
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

// Puts back a plain style of the same kind when the test ends.
struct StyleGuard {
    const QString name = QApplication::style()->name();
    ~StyleGuard() { QApplication::setStyle(QStyleFactory::create(name)); }
};

void setLanguage(const QString &language)
{
    CAppSettings s;
    s.load();
    s.language = language;
    s.save();
}

} // namespace

class TestAppearance : public QObject
{
    Q_OBJECT
private:
    TestHome *home = nullptr;

private slots:
    static void schemes()
    {
        QTest::addColumn<int>("scheme");
        const CColourSchemes all;
        for (int i = 0; i < all.names().size(); ++i)
            QTest::newRow(qPrintable(all.names().at(i))) << i;
    }

    // The window with a few books, in the colour scheme chosen from its Style menu.
    static CCollector *prepare(TH &th, int scheme,
                               const QStringList &titles = {QStringLiteral("Emma"), QStringLiteral("Dracula"),
                                                            QStringLiteral("Ulysses")})
    {
        CCollector *c = th.collector();
        makeBooks(c->collection(), titles);
        c->collection()->modified = false;
        c->ui()->styleMenu->actions().at(scheme)->trigger();
        c->FillItemViews(true);
        c->refreshViews();
        th.resize(1000, 650);
        th.show();
        if (!QTest::qWaitForWindowExposed(&th))
            qWarning("the window was not exposed");
        return c;
    }

    void initTestCase()
    {
        home = new TestHome;
        QCoreApplication::setOrganizationName(QStringLiteral("Vorlix"));
        QCoreApplication::setApplicationName(QStringLiteral("Tomeharbourage"));
        CAppSettings s;
        s.startupAnimation = 2;
        s.backupCount = 0;
        s.save();
    }
    void cleanupTestCase() { delete home; }

    void menusReadable_data() { schemes(); }
    void menusReadable()
    {
        QFETCH(int, scheme);
        TH th(nullptr, false);
        CCollector *c = prepare(th, scheme);

        // The grid header's "Fields" menu (right button on the header).
        QHeaderView *header = c->views()->grid->horizontalHeader();
        QTest::mousePress(header->viewport(), Qt::RightButton, {}, QPoint(20, header->height() / 2));
        checkMenu(c->views()->fieldsMenu, QStringLiteral("fields-menu"));
        if (QTest::currentTestFailed())
            return;
        // The category list's "Sort by" menu, with the list in view
        // (Settings > Layout > Vertical).
        c->ui()->layoutGroup->actions().at(0)->trigger();
        QTRY_VERIFY(c->categories()->sortButton->isEnabled());
        c->categories()->sortButton->click();
        checkMenu(c->categories()->sortMenu, QStringLiteral("sortby-menu"));
        if (QTest::currentTestFailed())
            return;
        // The window's own menus.
        c->OnFile();
        checkMenu(c->ui()->fileMenu, QStringLiteral("file-menu"));
    }

    void comboPopupsReadable_data() { schemes(); }
    void comboPopupsReadable()
    {
        QFETCH(int, scheme);
        TH th(nullptr, false);
        CCollector *c = prepare(th, scheme);
        bool seen = false;
        whenShown<CSettingsDlg>([&seen](CSettingsDlg *d) {
            checkComboPopup(d->autoSaveCombo, QStringLiteral("preferences-combo"));
            checkDialog(d, QStringLiteral("preferences"));
            seen = true;
            d->window()->close();
        });
        c->OnPreferences();
        QVERIFY(seen);
        if (QTest::currentTestFailed())
            return;
        seen = false;
        whenShown<CDataFilterDlg>([&seen](CDataFilterDlg *d) {
            checkComboPopup(d->fieldBox, QStringLiteral("filter-combo"));
            checkDialog(d, QStringLiteral("filter-editor"));
            seen = true;
            d->window()->close();
        });
        c->OnFilter();
        QVERIFY(seen);
        if (QTest::currentTestFailed())
            return;
        seen = false;
        whenShown<CCatManagerDlg>([&seen](CCatManagerDlg *d) {
            checkComboPopup(d->fieldBox, QStringLiteral("catmanager-combo"));
            checkDialog(d, QStringLiteral("category-manager"));
            seen = true;
            d->window()->close();
        });
        c->OnCategoryManager();
        QVERIFY(seen);
    }

    void backupManagerReadable_data() { schemes(); }
    void backupManagerReadable()
    {
        QFETCH(int, scheme);
        TH th(nullptr, false);
        CCollector *c = prepare(th, scheme);
        bool seen = false;
        whenShown<CBackupManagerDlg>([&seen](CBackupManagerDlg *d) {
            seen = true;
            // The checks return early on a failure; the dialog is closed in any case.
            [d] {
                checkDialog(d, QStringLiteral("backup-manager"));
                // Its title row is the one every dialog has.
                QWidget parent;
                const DialogParts::TitleBar shared = DialogParts::makeTitleBar(QStringLiteral("x"), &parent, nullptr);
                delete shared.layout;
                QCOMPARE(d->exitButton->text(), shared.exitButton->text());
                QCOMPARE(d->exitButton->size(), shared.exitButton->size());
                QCOMPARE(d->exitButton->toolTip(), shared.exitButton->toolTip());
            }();
            d->window()->close();
        });
        c->OnBackupManager();
        QVERIFY(seen);
    }

    // In German, a caption too long for its column (the columns keep the
    // widths the collection stores) ends in "…" and reads from its start;
    // on the sorted column it stays clear of the sort arrow.
    void longCaptionsElided_data() { schemes(); }
    void longCaptionsElided()
    {
        QFETCH(int, scheme);
        setLanguage(QStringLiteral("Deutsch"));
        auto english = qScopeGuard([] { setLanguage(QStringLiteral("English")); });
        StyleGuard restore;
        auto *style = new HeaderCaptions;
        QApplication::setStyle(style);
        TH th(nullptr, false);
        CCollector *c = prepare(th, scheme);
        QHeaderView *header = c->views()->grid->horizontalHeader();
        const QFontMetrics metrics = header->fontMetrics();
        // The columns in view.
        auto inView = [header](int s) {
            const QRect section(header->sectionViewportPosition(s), 0, header->sectionSize(s), header->height());
            return !section.isEmpty() && header->viewport()->rect().contains(section);
        };
        // The narrowest column in view whose caption does not fit is sorted by a click on it.
        int narrow = -1;
        for (int s = 0; s < header->count(); ++s) {
            const QString caption = header->model()->headerData(s, Qt::Horizontal).toString();
            if (inView(s) && metrics.horizontalAdvance(caption) > header->sectionSize(s) - 6
                && (narrow < 0 || header->sectionSize(s) < header->sectionSize(narrow)))
                narrow = s;
        }
        QVERIFY2(narrow >= 0, "no German caption is wider than its column");
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(narrow) + header->sectionSize(narrow) / 2, header->height() / 2));
        QCOMPARE(header->sortIndicatorSection(), narrow);

        style->captions.clear();
        style->arrows.clear();
        header->grab();
        int cut = 0;
        for (int s = 0; s < header->count(); ++s) {
            if (!inView(s))
                continue;
            const QRect section(header->sectionViewportPosition(s), 0, header->sectionSize(s), header->height());
            const QString caption = header->model()->headerData(s, Qt::Horizontal).toString();
            const auto drawn = std::find_if(
                style->captions.cbegin(), style->captions.cend(),
                [&](const HeaderCaptions::Caption &d) { return section.contains(d.rect.center()); });
            QVERIFY2(drawn != style->captions.cend(), qPrintable(caption));
            const QFontMetrics fm(drawn->font);
            const int advance = fm.horizontalAdvance(drawn->text);
            const QString what = QStringLiteral("\"%1\" drawn as \"%2\", %3 px in %4 px")
                                     .arg(caption, drawn->text)
                                     .arg(advance)
                                     .arg(drawn->rect.width());
            // Whole, or its start and "…".
            if (drawn->text != caption) {
                ++cut;
                QVERIFY2(drawn->text.endsWith(QChar(0x2026)), qPrintable(what));
                QVERIFY2(drawn->text.size() >= 2 && caption.startsWith(drawn->text.chopped(1)), qPrintable(what));
            }
            // Nothing of what is drawn is cut off by the label's edges.
            QVERIFY2(advance <= drawn->rect.width(), qPrintable(what));
            // Where the text lies, by its alignment; the arrow is not over it.
            int left = drawn->rect.left() + (drawn->rect.width() - advance) / 2;
            if (drawn->alignment & Qt::AlignLeft)
                left = drawn->rect.left();
            else if (drawn->alignment & Qt::AlignRight)
                left = drawn->rect.right() + 1 - advance;
            const QRect text(left, drawn->rect.top(), advance, drawn->rect.height());
            for (const QRect &arrow : std::as_const(style->arrows))
                QVERIFY2(!arrow.intersects(text), qPrintable(what + QStringLiteral(", under the sort arrow")));
        }
        QVERIFY(cut >= 1);
        QCOMPARE(style->arrows.size(), 1);
    }

    // A long title wraps onto the lines below the picture instead of being cut
    // after its first words; a short one keeps one line.
    void thumbnailCaptionsWrap_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("lines");
        QTest::newRow("long title") << QStringLiteral("Pride and Prejudice") << 2;
        QTest::newRow("longer title") << QStringLiteral("Twenty Thousand Leagues Under the Seas") << 3;
        QTest::newRow("short title") << QStringLiteral("Emma") << 1;
    }
    void thumbnailCaptionsWrap()
    {
        QFETCH(QString, title);
        QFETCH(int, lines);
        TH th(nullptr, false);
        CCollector *c = prepare(th, 0, {QStringLiteral("Emma"), title, QStringLiteral("Dracula")});
        CListWidget *views = c->views();
        views->OnThumb();
        QListWidget *thumbs = views->thumbs;
        thumbs->clearSelection();
        thumbs->setCurrentItem(nullptr);
        QTRY_VERIFY(thumbs->isVisible());
        QCOMPARE(thumbs->count(), 3);

        const QImage shot = thumbs->viewport()->grab().toImage();
        const QRect cell = thumbs->visualItemRect(thumbs->item(1));
        QVERIFY(cell.height() > thumbs->iconSize().height());
        // The caption is everything below the picture.
        const QRect caption(cell.left(), cell.top() + thumbs->iconSize().height() + 2, cell.width(),
                            cell.height() - thumbs->iconSize().height() - 2);
        const QList<QPair<int, int>> bands = inkBands(shot, caption.intersected(shot.rect()));
        const int lineHeight = thumbs->fontMetrics().height();
        QVERIFY2(!bands.isEmpty(), "no caption drawn");
        const int inkHeight = bands.last().second - bands.first().first + 1;
        if (lines > 1)
            QVERIFY2(
                inkHeight > lineHeight * (lines - 1),
                qPrintable(QStringLiteral("caption ink %1 px high, a line is %2 px").arg(inkHeight).arg(lineHeight)));
        else
            QVERIFY(inkHeight <= lineHeight);
    }
};

QTEST_MAIN(TestAppearance)
#include "tst_appearance.moc"
