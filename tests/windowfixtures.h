#pragma once

// Shared pieces of the window tests: a collection filled with books of the
// default structure, and the information dialog's pages answered from inside
// their own event loop.
#include "data/collectiondb.h"
#include "dialogdriver.h"
#include "setup/defaultstructure.h"
#include "window/infodlg.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QtTest>

// Fills a collection with the default structure and books of these titles.
inline void makeBooks(CCollectionDB *db, const QStringList &titles, const QString &name = QStringLiteral("Shelf"))
{
    buildDefaultStructure(*db);
    setNewCollectionHeader(*db, name, QImage());
    const int title = db->findField(QStringLiteral("title"));
    for (const QString &t : titles) {
        auto *item = new ItemRec;
        db->initItem(item);
        db->copyValues(&db->defaults, item);
        item->values[title].setText(t);
        db->appendItem(item);
    }
    db->rebuildVisibleColumns();
}

// "Book 1" to "Book count".
inline QStringList bookTitles(int count)
{
    QStringList titles;
    for (int i = 0; i < count; ++i)
        titles << QStringLiteral("Book %1").arg(i + 1);
    return titles;
}

inline void makeBooks(CCollectionDB *db, int count, const QString &name = QStringLiteral("Shelf"))
{
    makeBooks(db, bookTitles(count), name);
}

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
        whenShown<CInfoDlg>([=, this](CInfoDlg *d) {
            record(d);
            if (!password.isEmpty())
                if (QLineEdit *e = d->findChild<QLineEdit *>())
                    e->setText(password);
            if (pages > 1)
                answerNext(yes, pages - 1, password);
            QPushButton *no = !d->noButton->isHidden() ? d->noButton : d->cancelButton;
            QTest::mouseClick(yes || no->isHidden() ? d->okButton : no, Qt::LeftButton);
        }, 200, &guard);
    }
    // Presses the next page's Cancel.
    void cancelNext()
    {
        whenShown<CInfoDlg>([this](CInfoDlg *d) {
            record(d);
            QTest::mouseClick(d->cancelButton, Qt::LeftButton);
        }, 200, &guard);
    }

private:
    void record(CInfoDlg *d)
    {
        titles.append(d->titleLabel->text());
        messages.append(d->messageLabel->text());
    }
};
