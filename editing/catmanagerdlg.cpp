/*
 * Builds the Category Manager body: a box of the collection's Category Set fields, a checkable
 * list of the current field's choices with their usage counts, a name edit with "Add" and "Del",
 * and "Ok" and "Cancel". Changing the field rebuilds the list, and "Add" and "Del" rebuild it
 * after changing the collection, so list row i names choice i of the current field. Changes go
 * straight into the collection through addCategoryChoice and deleteCategoryChoices.
 * CCatManagerDlgWin wraps the body in a dialog frame.
 */
#include "editing/catmanagerdlg.h"

#include "app/appsettings.h"
#include "ui/dialogparts.h"
#include "data/collectiondb.h"
#include "editing/categorygroups.h"
#include "ui/infodlg.h"
#include "app/translator.h"
#include "setup/shownvalues.h"

#include <algorithm>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

CCatManagerDlg::CCatManagerDlg(CAppSettings *settings, CCollectionDB *db, QWidget *parent)
    : CDialogBody(settings, parent), m_settings(settings), m_db(db)
{
    if (settings)
        setStyleSheet(DialogParts::panelSheet(settings) + DialogParts::filledSheet(settings));
    QVBoxLayout *outer = makeFrame(tr(QStringLiteral("Category Manager")), QMargins(14, 10, 10, 14), 8);
    // At least this size, and as wide as the translated texts need.
    setMinimumSize(340, 420);

    fieldBox = new QComboBox(this);
    // Each entry keeps its field index as data, and currentField reads it back from there.
    for (int f : categorySetFields(*db))
        fieldBox->addItem(tr(db->fields.at(f).caption), f);
    outer->addWidget(fieldBox);
    list = new QListWidget(this);
    list->setAccessibleName(tr(QStringLiteral("Categories")));
    outer->addWidget(list, 1);

    auto *addRow = new QHBoxLayout;
    nameEdit = new QLineEdit(this);
    nameEdit->setPlaceholderText(tr(QStringLiteral("New category")));
    addButton = new QPushButton(tr(QStringLiteral("Add")), this);
    delButton = new QPushButton(tr(QStringLiteral("Del")), this);
    addRow->addWidget(nameEdit, 1);
    addRow->addWidget(addButton);
    addRow->addWidget(delButton);
    outer->addLayout(addRow);

    auto *buttons = new QHBoxLayout;
    okButton = new QPushButton(tr(QStringLiteral("Ok")), this);
    cancelButton = new QPushButton(tr(QStringLiteral("Cancel")), this);
    for (QPushButton *b : {okButton, cancelButton})
        b->setMinimumWidth(90);
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    outer->addLayout(buttons);

    // The answer counts as yes only when InfoPages::question returns 0.
    confirm = [this] {
        return InfoPages::question(m_settings, this, QStringLiteral("Question"),
                                   tr(QStringLiteral("Do You want to delete selected categories?"))
                                       + QStringLiteral("\r\n") + tr(QStringLiteral("Are You sure?")))
               == 0;
    };
    showError = [this](const QString &text) { InfoPages::message(m_settings, this, QStringLiteral("Error"), text); };

    connect(okButton, &QPushButton::clicked, this, &CCatManagerDlg::OnOk);
    connect(cancelButton, &QPushButton::clicked, this, &CCatManagerDlg::OnCancel);
    connect(addButton, &QPushButton::clicked, this, &CCatManagerDlg::OnAddCat);
    connect(delButton, &QPushButton::clicked, this, &CCatManagerDlg::OnDelCat);
    connect(nameEdit, &QLineEdit::returnPressed, this, &CCatManagerDlg::OnAddCat);
    connect(fieldBox, &QComboBox::currentIndexChanged, this, &CCatManagerDlg::OnCurrentIndexChanged);
    // The box chose its first entry before this connection was made, so the list is filled here
    // directly. With no Category Set field, the list stays empty.
    OnCurrentIndexChanged(fieldBox->currentIndex());
    adjustSize();
}

void CCatManagerDlg::presetField(int fieldIndex, bool lock)
{
    // A field that is not in the box leaves the current field unchanged, but lock still disables
    // the box.
    const int i = fieldBox->findData(fieldIndex);
    if (i >= 0)
        fieldBox->setCurrentIndex(i);
    fieldBox->setEnabled(!lock);
}

int CCatManagerDlg::currentField() const
{
    bool ok = false;
    const int f = fieldBox->currentData().toInt(&ok);
    // Gives -1 for an empty box, for data that is not a number, and for an index the collection
    // does not have; every handler then returns early.
    return ok && f >= 0 && f < m_db->fields.size() ? f : -1;
}

void CCatManagerDlg::OnCurrentIndexChanged(int)
{
    list->clear();
    const int f = currentField();
    if (f < 0)
        return;
    // A built-in choice is shown in the interface's language; the collection
    // keeps it as stored.
    const FieldDef &field = m_db->fields.at(f);
    const QStringList &choices = field.choices;
    for (int c = 0; c < choices.size(); ++c) {
        // Each row reads like "Novel (3)": the shown text followed by the number of items holding
        // that choice.
        auto *entry = new QListWidgetItem(shownValue(field, choices.at(c)) + QStringLiteral(" (")
                                              + QString::number(choiceUsageCount(*m_db, f, c)) + QLatin1Char(')'),
                                          list);
        entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
        entry->setCheckState(Qt::Unchecked);
    }
}

void CCatManagerDlg::OnAddCat()
{
    const int f = currentField();
    if (f < 0)
        return;
    // The name is stored as typed. One that a choice is already shown as
    // (the translation of a built-in choice) would show twice.
    const FieldDef &field = m_db->fields.at(f);
    const QString name = nameEdit->text();
    // addCategoryChoice checks the length and the stored texts; this adds a check against the
    // shown texts.
    const bool shownAlready = std::any_of(field.choices.cbegin(), field.choices.cend(),
                                          [&](const QString &choice) { return shownValue(field, choice) == name; });
    if (shownAlready || !addCategoryChoice(*m_db, f, name)) {
        showError(tr(QStringLiteral("Wrong category name!")));
        return;
    }
    // Rebuilds the list so the new choice appears. A refused name stays in the edit so it can be
    // corrected.
    OnCurrentIndexChanged(fieldBox->currentIndex());
    nameEdit->clear();
}

void CCatManagerDlg::OnDelCat()
{
    const int f = currentField();
    if (f < 0)
        return;
    // Row numbers are the choice indexes, because the list was built from the choices in order.
    QList<int> checked;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            checked.append(i);
    if (checked.isEmpty() || !confirm())
        return;
    // The result is not checked: the list is rebuilt either way and shows the remaining,
    // renumbered choices with fresh counts.
    deleteCategoryChoices(*m_db, f, checked);
    OnCurrentIndexChanged(fieldBox->currentIndex());
}

CCatManagerDlgWin::CCatManagerDlgWin(CAppSettings *settings, CCollectionDB *db, QWidget *parent) : CDialogFrame(parent)
{
    dlg = new CCatManagerDlg(settings, db, this);
    setContent(dlg);
}
