/*
 * Builds the editor of a Category Set value: a checkable list filled from one field's choices,
 * "All" and "None" buttons that set every check state, and an "Edit..." button that runs the
 * Category Manager. load records the collection and the field and is the only place the list is
 * filled. chosen reads back the checked rows as choice indexes, so row c must stay choice c. After
 * the manager has run, OnDeleteCat carries the checks over by choice text and reloads, so a
 * renumbered choice keeps its check and a deleted one loses it.
 */
#include "editing/categorymanager.h"
#include "setup/shownvalues.h"

#include "app/appsettings.h"
#include "data/collectiondb.h"
#include "editing/catmanagerdlg.h"

#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CCategoryManager::CCategoryManager(CAppSettings *settings, QWidget *parent) : QWidget(parent), m_settings(settings)
{
    // Translates through the settings when they are given; without settings the text shows as
    // written.
    auto tr = [settings](const char *t) {
        return settings ? settings->tr(QString::fromLatin1(t)) : QString::fromLatin1(t);
    };
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(3);
    list = new QListWidget(this);
    outer->addWidget(list, 1);
    // The editor is often narrow: "Edit..." has a row of its own, so that
    // every text shows whole (the German ones are longer).
    auto *row = new QGridLayout;
    row->setSpacing(3);
    allButton = new QPushButton(tr("All"), this);
    noneButton = new QPushButton(tr("None"), this);
    manageButton = new QPushButton(tr("Edit..."), this);
    row->addWidget(allButton, 0, 0);
    row->addWidget(noneButton, 0, 1);
    row->addWidget(manageButton, 1, 0, 1, 2);
    outer->addLayout(row);
    connect(allButton, &QPushButton::clicked, this, &CCategoryManager::OnSelAll);
    connect(noneButton, &QPushButton::clicked, this, &CCategoryManager::OnSelNone);
    connect(manageButton, &QPushButton::clicked, this, &CCategoryManager::OnDeleteCat);
}

void CCategoryManager::load(CCollectionDB *db, int field, const QList<qint32> &chosen)
{
    m_db = db;
    m_field = field;
    list->clear();
    // The list is cleared before this check, so with no collection or an out-of-range field the
    // list stays empty and chosen() returns nothing.
    if (!db || field < 0 || field >= db->fields.size())
        return;
    const QStringList &choices = db->fields.at(field).choices;
    for (int c = 0; c < choices.size(); ++c) {
        // Row c shows choice c, and chosen() reports row numbers as choice indexes, so the rows
        // must be added in choice order.
        auto *entry = new QListWidgetItem(shownValue(db->fields.at(field), choices.at(c)), list);
        entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
        // An index in chosen that names no choice checks nothing.
        entry->setCheckState(chosen.contains(c) ? Qt::Checked : Qt::Unchecked);
    }
}

QList<qint32> CCategoryManager::chosen() const
{
    QList<qint32> out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            out.append(i);
    return out;
}

void CCategoryManager::setAll(Qt::CheckState state)
{
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(state);
}

void CCategoryManager::OnAddCat()
{
}

void CCategoryManager::OnSelAll()
{
    setAll(Qt::Checked);
}

void CCategoryManager::OnSelNone()
{
    setAll(Qt::Unchecked);
}

void CCategoryManager::OnDeleteCat()
{
    if (!m_db || m_field < 0 || m_field >= m_db->fields.size())
        return;
    // Remember the checked texts: the manager may renumber the choices.
    QStringList checkedTexts;
    const QStringList before = m_db->fields.at(m_field).choices;
    for (qint32 c : chosen())
        checkedTexts.append(before.value(c));
    // With manageCategories set, the owner runs the manager. Otherwise a dialog locked to this
    // field runs modally here.
    if (manageCategories) {
        manageCategories(m_field);
    } else {
        CCatManagerDlgWin win(m_settings, m_db, this);
        win.dlg->presetField(m_field, true);
        win.exec();
    }
    // The choices are matched again by text. For example, with {"A","C"} checked from [A,B,C] and
    // B deleted, the choices become [A,C] and keep is {0,1}. A checked text that was deleted drops
    // out, and a text found at several indexes is checked at each of them.
    const QStringList after = m_db->fields.at(m_field).choices;
    QList<qint32> keep;
    for (int c = 0; c < after.size(); ++c)
        if (checkedTexts.contains(after.at(c)))
            keep.append(c);
    load(m_db, m_field, keep);
}
