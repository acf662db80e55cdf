/*
 * Builds an editable box and a list with five buttons beside them. Texts typed into the box go
 * into the list through enteredText, and setTexts and texts exchange the whole list with callers.
 * After each change refreshButtons brings the enabled buttons in line with the list's count and
 * the box's text. The constructor sets confirm and showError to the app's dialogs; Delete and
 * Clear ask through confirm and a full list reports through showError, so tests can replace both
 * after construction.
 */
#include "editing/slmanager.h"

#include "app/translator.h"
#include "ui/infodlg.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CSLManager::CSLManager(int maximum, CAppSettings *settings, QWidget *parent)
    : QWidget(parent), m_settings(settings), m_maximum(maximum)
{
    auto *row = new QHBoxLayout(this);
    // No margins, so the editor lines up with the other editors of a form row.
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);

    auto *left = new QVBoxLayout;
    left->setSpacing(4);
    combo = new QComboBox(this);
    combo->setEditable(true);
    // The box offers texts; Enter adds the text to the list, not to the box.
    combo->setInsertPolicy(QComboBox::NoInsert);
    left->addWidget(combo);
    list = new QListWidget(this);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Stretch 1 gives the list the height left below the box.
    left->addWidget(list, 1);
    row->addLayout(left, 1);

    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(4);
    addButton = new QPushButton(tr(QStringLiteral("Add")), this);
    updateButton = new QPushButton(tr(QStringLiteral("Update")), this);
    delButton = new QPushButton(tr(QStringLiteral("Del")), this);
    firstButton = new QPushButton(QStringLiteral("<<"), this);
    clearButton = new QPushButton(tr(QStringLiteral("Clear")), this);
    // The buttons are stacked top to bottom in this order; the stretch below keeps them at the
    // top.
    for (QPushButton *b : {addButton, updateButton, delButton, firstButton, clearButton})
        buttons->addWidget(b);
    buttons->addStretch(1);
    row->addLayout(buttons);

    confirm = [this](const QString &question) {
        // Answer 0 counts as yes; any other answer counts as no.
        return InfoPages::question(m_settings, this, QStringLiteral("Question"), question) == 0;
    };
    showError = [this](const QString &text) { InfoPages::message(m_settings, this, QStringLiteral("Error"), text); };

    connect(addButton, &QPushButton::clicked, this, &CSLManager::OnAdd);
    connect(updateButton, &QPushButton::clicked, this, &CSLManager::OnChange);
    connect(delButton, &QPushButton::clicked, this, &CSLManager::OnDelete);
    connect(firstButton, &QPushButton::clicked, this, &CSLManager::OnMoveFirst);
    connect(clearButton, &QPushButton::clicked, this, &CSLManager::OnClearAll);
    connect(list, &QListWidget::itemDoubleClicked, this, &CSLManager::OnItemDoubleClicked);
    // Every edit of the box's text re-evaluates Update, which needs a text in the box.
    connect(combo, &QComboBox::editTextChanged, this, &CSLManager::refreshButtons);
    // Enter in the box acts as Add; with NoInsert the box's own items stay as they are.
    connect(combo->lineEdit(), &QLineEdit::returnPressed, this, &CSLManager::OnAdd);
    refreshButtons();
}

QString CSLManager::tr(const QString &text) const
{
    // Routes this class's texts through the app's translator in place of QObject::tr.
    return thTr(text);
}

QStringList CSLManager::texts() const
{
    QStringList out;
    out.reserve(list->count());
    for (int i = 0; i < list->count(); ++i)
        out.append(list->item(i)->text());
    return out;
}

void CSLManager::setTexts(const QStringList &texts)
{
    list->clear();
    list->addItems(texts);
    // Row 0 becomes current so that Update, Del and << act on it without a click.
    if (list->count() > 0)
        list->setCurrentRow(0);
    refreshButtons();
    update();
}

QString CSLManager::enteredText() const
{
    return combo->currentText().simplified();
}

void CSLManager::refreshButtons()
{
    const bool any = list->count() > 0;
    // With a maximum of 3, Add is disabled at 3 texts; OnAdd still checks the count because Enter
    // in the box reaches it too.
    addButton->setEnabled(list->count() < m_maximum);
    // Uses the raw text, so a box holding only blanks enables Update, while OnChange then changes
    // nothing because the simplified text is empty.
    updateButton->setEnabled(any && !combo->currentText().isEmpty());
    delButton->setEnabled(any);
    firstButton->setEnabled(any);
    clearButton->setEnabled(any);
}

void CSLManager::OnAdd()
{
    // Checked before the text, so a full list reports the error even when the box is empty.
    if (list->count() >= m_maximum) {
        showError(tr(QStringLiteral("You have added max number of strings!")));
        return;
    }
    const QString text = enteredText();
    // Blank text adds nothing; a text already in the list is added again.
    if (!text.isEmpty()) {
        list->addItem(text);
        list->setCurrentRow(list->count() - 1);
    }
    refreshButtons();
    update();
}

void CSLManager::OnChange()
{
    QListWidgetItem *entry = list->currentItem();
    const QString text = enteredText();
    // With no current text or an empty box the entry stays as it was.
    if (entry && !text.isEmpty())
        entry->setText(text);
    refreshButtons();
    update();
}

void CSLManager::OnDelete()
{
    const int row = list->currentRow();
    // Without a current row it returns before asking anything.
    if (row < 0)
        return;
    if (!confirm(tr(QStringLiteral("Do You want to Delete selected string?")) + QStringLiteral("\r\n")
                 + tr(QStringLiteral("Are You sure?"))))
        return;
    // takeItem gives up the list's ownership of the item, so it is deleted here.
    delete list->takeItem(row);
    refreshButtons();
    update();
}

void CSLManager::OnClearAll()
{
    if (list->count() == 0)
        return;
    if (!confirm(tr(QStringLiteral("Do You want to Clear List?")) + QStringLiteral("\r\n")
                 + tr(QStringLiteral("Are You sure?"))))
        return;
    list->clear();
    refreshButtons();
    update();
}

void CSLManager::OnMoveFirst()
{
    const int row = list->currentRow();
    // Row 0 is already first and -1 means no current row; both leave the list as it is.
    if (row <= 0)
        return;
    // Taking the item and inserting it at 0 keeps the others in their order below it.
    list->insertItem(0, list->takeItem(row));
    list->setCurrentRow(0);
    refreshButtons();
    update();
}

void CSLManager::OnItemDoubleClicked(QListWidgetItem *)
{
}
