#pragma once

// Shared pieces of the window tests: the collection builder, and the
// information dialog's pages answered from inside their own event loop.
#include "app/th.h"
#include "data/collectiondb.h"
#include "data/collectionlocation.h"
#include "data/picturefolder.h"
#include "dialogdriver.h"
#include "testkit/collectionbuilder.h"
#include "window/collector.h"
#include "window/datagrid.h"
#include "window/gridmodel.h"
#include "ui/infodlg.h"
#include "window/listwidget.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QStringList>
#include <QtTest>

// A window with a saved collection of three books, shown and active, the
// first book current.
struct ShownWindow {
    TH th{nullptr, false};
    CCollector *c = th.collector();
    explicit ShownWindow(const QString &path)
    {
        makeBooks(c->collection(), 3);
        c->collection()->location = CollectionLocation::ofFile(path, CPictureFolder::New);
        c->SaveCollection();
        c->collection()->modified = false;
        c->refreshViews();
        c->views()->selectItemIndex(0);
        th.show();
        th.activateWindow();
    }
    QWidget *grid() const { return c->views()->grid; }
};

// Answers the next information pages and records their titles and texts.
// Waiting ends when the object is gone, so a late page is never answered by
// an answer meant for another test.
struct PageAnswers {
    QObject guard;
    QStringList titles;
    QStringList messages;
    // yes: OK or Yes is pressed, else No (Cancel where the page has no No);
    // password: typed into a page that asks for one.
    void answerNext(bool yes, int pages = 1, const QString &password = QString())
    {
        whenShown<CInfoDlg>(
            [=, this](CInfoDlg *d) {
                record(d);
                if (!password.isEmpty())
                    if (QLineEdit *e = d->findChild<QLineEdit *>())
                        e->setText(password);
                if (pages > 1)
                    answerNext(yes, pages - 1, password);
                QPushButton *no = !d->noButton->isHidden() ? d->noButton : d->cancelButton;
                QTest::mouseClick(yes || no->isHidden() ? d->okButton : no, Qt::LeftButton);
            },
            200, &guard);
    }
    // Presses the next page's Cancel.
    void cancelNext()
    {
        whenShown<CInfoDlg>(
            [this](CInfoDlg *d) {
                record(d);
                QTest::mouseClick(d->cancelButton, Qt::LeftButton);
            },
            200, &guard);
    }

private:
    void record(CInfoDlg *d)
    {
        titles.append(d->titleLabel->text());
        messages.append(d->messageLabel->text());
    }
};

// The grid's titles (column 0) from top to bottom.
inline QStringList gridTitles(CCollector *c)
{
    CGridModel *m = c->views()->grid->gridModel();
    QStringList titles;
    for (int r = 0; r < m->rowCount(); ++r)
        titles << m->cellTextAt(r, 0);
    return titles;
}

// Makes grid row current as a click on it does.
inline void clickRow(CCollector *c, int row)
{
    CDataGrid *grid = c->views()->grid;
    const QModelIndex index = grid->gridModel()->index(row, 0);
    grid->scrollTo(index);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(index).center());
}

// Presses Cancel in the progress dialog of this object name, as the user
// does, once its bar has passed the value from, and records what it showed.
// Watches every dialog shown while it lives.
struct CancelProgress : QObject {
    QString name;
    int from = 1;
    QString label;
    int value = -1;
    bool pressed = false;

    CancelProgress(const QString &dialogName, int fromValue) : name(dialogName), from(fromValue)
    {
        qApp->installEventFilter(this);
    }
    ~CancelProgress() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *d = qobject_cast<QProgressDialog *>(watched);
        if (event->type() != QEvent::Show || !d || d->objectName() != name)
            return false;
        auto *bar = d->findChild<QProgressBar *>();
        auto *cancel = d->findChild<QPushButton *>();
        if (!bar || !cancel)
            return false;
        connect(bar, &QProgressBar::valueChanged, this, [this, d, cancel](int v) {
            if (pressed || v < from)
                return;
            pressed = true;
            value = v;
            label = d->labelText();
            // Pressed while the work goes on.
            QTimer::singleShot(0, cancel, [cancel] { QTest::mouseClick(cancel, Qt::LeftButton); });
        });
        return false;
    }
};
