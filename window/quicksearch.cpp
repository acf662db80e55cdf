/*
 * Turns typing in the text field and choices in the field box into searchRequested signals. Typing
 * restarts a single-shot pause timer, and its timeout asks for a search. Every immediate path goes
 * through searchNow, which stops that timer so that one pause never brings a second search.
 * setFields fills the box and m_fields in step, and field() maps a box index back through that
 * list, item 0 standing for all fields.
 */
#include "window/quicksearch.h"

#include "app/translator.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimer>

CQuickSearch::CQuickSearch(QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("quickSearch"));
    edit->setAccessibleName(tr(QStringLiteral("Quick search")));
    // The key as the desktop's language names it ("Strg+F" in German).
    edit->setPlaceholderText(tr(QStringLiteral("Quick search")) + QStringLiteral(" (")
                             + QKeySequence(Qt::CTRL | Qt::Key_F).toString(QKeySequence::NativeText)
                             + QLatin1Char(')'));
    edit->setClearButtonEnabled(true);
    edit->installEventFilter(this);
    fieldBox = new QComboBox(this);
    fieldBox->setObjectName(QStringLiteral("quickSearchField"));
    fieldBox->setAccessibleName(tr(QStringLiteral("Search in")));
    fieldBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    fieldBox->addItem(tr(QStringLiteral("All fields")));
    row->addWidget(edit, 1);
    row->addWidget(fieldBox);

    m_pause = new QTimer(this);
    m_pause->setSingleShot(true);
    m_pause->setInterval(kPauseMs);
    // The text and field are read when the pause ends, so the latest typing is what gets searched.
    connect(m_pause, &QTimer::timeout, this, [this] { emit searchRequested(field(), text()); });
    connect(edit, &QLineEdit::textEdited, this, [this](const QString &typed) {
        // An emptied field (the last letter deleted, the clear button, which
        // reports an edit too) ends the search at once.
        if (typed.isEmpty())
            searchNow();
        else
            m_pause->start();
    });
    // activated comes only from the user, so the reselection in setFields never starts a search.
    connect(fieldBox, &QComboBox::activated, this, [this] { searchNow(); });
}

QString CQuickSearch::tr(const QString &text) const
{
    return thTr(text);
}

void CQuickSearch::setFields(const QStringList &captions, const QList<int> &fields)
{
    // The caption is kept, not the index. If "Title" moves from item 2 to item 1, findText finds
    // it at 1; if it is no longer offered, findText gives -1 and qMax makes that 0, "All fields".
    const QString chosen = fieldBox->currentIndex() > 0 ? fieldBox->currentText() : QString();
    const QSignalBlocker quiet(fieldBox);
    while (fieldBox->count() > 1)
        fieldBox->removeItem(1);
    m_fields.clear();
    // The shorter list sets the count, which keeps box item i+1 paired with m_fields[i].
    for (int i = 0; i < captions.size() && i < fields.size(); ++i) {
        fieldBox->addItem(tr(captions.at(i)));
        m_fields.append(fields.at(i));
    }
    const int again = chosen.isEmpty() ? 0 : fieldBox->findText(chosen);
    fieldBox->setCurrentIndex(qMax(0, again));
}

int CQuickSearch::field() const
{
    const int i = fieldBox->currentIndex();
    // With fields {3, 5}, index 2 gives 5 and index 0 gives -1.
    return i > 0 && i - 1 < m_fields.size() ? m_fields.at(i - 1) : -1;
}

QString CQuickSearch::text() const
{
    return edit->text();
}

void CQuickSearch::reset()
{
    // Stopping the timer drops a search still pending from typing done before the reset.
    m_pause->stop();
    const QSignalBlocker quiet(edit);
    edit->clear();
}

void CQuickSearch::searchNow()
{
    m_pause->stop();
    emit searchRequested(field(), text());
}

void CQuickSearch::focusText()
{
    edit->setFocus(Qt::ShortcutFocusReason);
    edit->selectAll();
}

bool CQuickSearch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edit && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Escape and Down are taken only without modifiers; Return and Enter are taken with any
        // modifier.
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            // Escape ends the search; a second Escape leaves the field alone.
            if (!edit->text().isEmpty()) {
                // clear() emits no textEdited, so the search is asked for directly.
                edit->clear();
                searchNow();
                return true;
            }
        } else if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier) {
            // A running pause means the results are for older text, so searching first makes them
            // match before the user moves to them.
            if (m_pause->isActive())
                searchNow();
            emit resultsWanted();
            return true;
        } else if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            // Enter searches without waiting for the pause.
            searchNow();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
