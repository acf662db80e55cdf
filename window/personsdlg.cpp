/*
 * Is the widget side of the Authors Manager. Choosing a list row goes through OnChangeTab to
 * showRow, which loads the person's form and keeps m_shownRow and a snapshot m_shown of what the
 * widgets then hold. Edits are found by comparing the live form with that snapshot. Choosing
 * another row, New Person, Close and Cancel all call settleChanges first, which offers apply,
 * discard or cancel. Apply writes through PersonList into the collection in memory. Delete asks
 * confirm, and m_refilling silences the change handler while the list is rebuilt.
 */
#include "window/personsdlg.h"

#include "app/appsettings.h"
#include "ui/dialogparts.h"
#include "app/translator.h"
#include "data/collectiondb.h"
#include "data/storage.h"
#include "editing/imagemanager.h"
#include "editing/picturefile.h"
#include "ui/infodlg.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>
#include <utility>

namespace {

// As many photos as an item has pictures.
constexpr int kMaxPhotos = 16;

} // namespace

CPersonsDlg::CPersonsDlg(CAppSettings *settings, CCollectionDB *collection, QWidget *parent)
    : CDialogBody(settings, parent), m_settings(settings), m_db(collection)
{
    QVBoxLayout *outer = makeFrame(tr(QStringLiteral("Authors Manager")), QMargins(16, 10, 10, 16), 10);

    auto *body = new QHBoxLayout;
    body->setSpacing(14);
    list = new QListWidget(this);
    list->setAccessibleName(tr(QStringLiteral("Authors")));
    list->setFixedWidth(210);
    body->addWidget(list);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    auto label = [this](const QString &caption) {
        auto *l = new QLabel(tr(caption), this);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return l;
    };
    auto textBox = [this](int height) {
        auto *e = new QPlainTextEdit(this);
        e->setFixedHeight(height);
        e->setTabChangesFocus(true);
        return e;
    };
    auto dateBox = [this] {
        auto *d = new QDateEdit(this);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
        // Authors of every age: the editor's own earliest date is 1752. The
        // day before the earliest stands for a date not known.
        d->setMinimumDate(PersonList::earliestDate().addDays(-1));
        d->setSpecialValueText(tr(QStringLiteral("unknown")));
        return d;
    };

    firstNameEdit = new QLineEdit(this);
    lastNameEdit = new QLineEdit(this);
    pseudonymEdit = new QLineEdit(this);
    genderCombo = new QComboBox(this);
    genderCombo->addItem(QString());
    genderCombo->addItem(tr(QStringLiteral("Female")));
    genderCombo->addItem(tr(QStringLiteral("Male")));
    // Each date editor has an "unknown" box; toggling it disables the editor and moves it to its
    // minimum, which shows the special text.
    bornEdit = dateBox();
    bornUnknown = new QCheckBox(tr(QStringLiteral("Birth date unknown")), this);
    diedEdit = dateBox();
    diedUnknown = new QCheckBox(tr(QStringLiteral("Date of death unknown")), this);
    linksEdit = textBox(52);
    infoEdit = textBox(64);
    notesEdit = textBox(52);

    grid->addWidget(label(QStringLiteral("First Name")), 0, 0);
    grid->addWidget(firstNameEdit, 0, 1);
    grid->addWidget(label(QStringLiteral("Last Name")), 0, 2);
    grid->addWidget(lastNameEdit, 0, 3);
    grid->addWidget(label(QStringLiteral("Pseudonym")), 1, 0);
    grid->addWidget(pseudonymEdit, 1, 1);
    grid->addWidget(label(QStringLiteral("Gender")), 1, 2);
    grid->addWidget(genderCombo, 1, 3);
    grid->addWidget(label(QStringLiteral("Born")), 2, 0);
    grid->addWidget(bornEdit, 2, 1);
    grid->addWidget(label(QStringLiteral("Died")), 2, 2);
    grid->addWidget(diedEdit, 2, 3);
    grid->addWidget(bornUnknown, 3, 1);
    grid->addWidget(diedUnknown, 3, 3);
    auto addWide = [&](int row, const QString &caption, QWidget *w) {
        QLabel *l = label(caption);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(l, row, 0);
        grid->addWidget(w, row, 1, 1, 3);
    };
    addWide(4, QStringLiteral("Links"), linksEdit);
    addWide(5, QStringLiteral("Additional Info"), infoEdit);
    addWide(6, QStringLiteral("Notes"), notesEdit);

    // The photos: one row of thumbnails with the editor's buttons beside it.
    photos = CImageManager::forEditing(kMaxPhotos, m_db->storage(), settings, this);
    const int thumb = PictureFile::kThumbnailSize;
    photos->list->setFlow(QListView::LeftToRight);
    photos->list->setWrapping(false);
    photos->list->setGridSize(QSize(thumb + 16, thumb + 24));
    photos->setMinimumHeight(thumb + 48);
    QLabel *photosLabel = label(QStringLiteral("Photos"));
    photosLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(photosLabel, 7, 0);
    grid->addWidget(photos, 7, 1, 1, 3);

    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnMinimumWidth(1, 170);
    grid->setColumnMinimumWidth(3, 170);
    grid->setRowStretch(8, 1);
    body->addLayout(grid, 1);
    outer->addLayout(body, 1);

    auto *buttons = new QHBoxLayout;
    addButton = DialogParts::outlinedButton(tr(QStringLiteral("New Person")), this, settings);
    applyButton = DialogParts::filledButton(tr(QStringLiteral("Apply")), this, settings);
    deleteButton = DialogParts::outlinedButton(tr(QStringLiteral("Delete")), this, settings);
    closeButton = DialogParts::outlinedButton(tr(QStringLiteral("Close")), this, settings);
    buttons->addWidget(addButton);
    buttons->addWidget(applyButton);
    buttons->addWidget(deleteButton);
    buttons->addStretch(1);
    buttons->addWidget(closeButton);
    outer->addLayout(buttons);

    // Only answer 0 of the question page counts as a yes.
    confirm = [this] {
        return InfoPages::question(m_settings, this, QStringLiteral("Question"),
                                   tr(QStringLiteral("Do You want to DELETE selected person?")) + QStringLiteral("\r\n")
                                       + tr(QStringLiteral("Are You sure?")))
               == 0;
    };

    connect(closeButton, &QPushButton::clicked, this, &CPersonsDlg::OnOk);
    connect(addButton, &QPushButton::clicked, this, &CPersonsDlg::OnAdd);
    connect(applyButton, &QPushButton::clicked, this, &CPersonsDlg::OnApply);
    connect(deleteButton, &QPushButton::clicked, this, &CPersonsDlg::OnDelete);
    connect(list, &QListWidget::currentItemChanged, this, &CPersonsDlg::OnChangeTab);
    // The boxes only switch their editor. The form's date is read in form(), where a checked box
    // wins over the editor.
    connect(bornUnknown, &QCheckBox::toggled, this, [this](bool unknown) { setDateUnknown(bornEdit, unknown); });
    connect(diedUnknown, &QCheckBox::toggled, this, [this](bool unknown) { setDateUnknown(diedEdit, unknown); });
    // Each date, then whether it is known.
    setTabOrder(bornEdit, bornUnknown);
    setTabOrder(bornUnknown, diedEdit);
    setTabOrder(diedEdit, diedUnknown);
    setTabOrder(diedUnknown, linksEdit);

    fillList();
    // OnChangeTab is also called directly, so the empty row 0 form and the disabled buttons are
    // set up whether or not setCurrentRow emitted a change.
    list->setCurrentRow(0);
    OnChangeTab(list->currentItem(), nullptr);
    resize(sizeHint().expandedTo(QSize(760, 0)));
}

void CPersonsDlg::run(CAppSettings *settings, CCollectionDB *collection, QWidget *parent)
{
    CPersonsDlgWin win(settings, collection, parent);
    win.exec();
}

void CPersonsDlg::fillList()
{
    // Emptying the list leaves no person: nothing to ask about.
    m_refilling = true;
    list->clear();
    list->addItems(PersonList::rows(*m_db));
    m_refilling = false;
}

void CPersonsDlg::setDateUnknown(QDateEdit *edit, bool unknown)
{
    // The minimum is 31 December 99, which the editor shows as "unknown".
    edit->setEnabled(!unknown);
    if (unknown)
        edit->setDate(edit->minimumDate()); // shows "unknown"
    else if (edit->date() == edit->minimumDate())
        edit->setDate(QDate::currentDate());
}

PersonForm CPersonsDlg::form() const
{
    PersonForm f;
    f.firstName = firstNameEdit->text();
    f.lastName = lastNameEdit->text();
    f.pseudonym = pseudonymEdit->text();
    f.links = linksEdit->toPlainText();
    f.info = infoEdit->toPlainText();
    f.notes2 = notesEdit->toPlainText();
    auto dateOf = [](const QDateEdit *edit, const QCheckBox *unknown) {
        // Either a checked box or an editor at or below its minimum gives an invalid date, so both
        // ways of showing "unknown" mean the same.
        return unknown->isChecked() || edit->date() <= edit->minimumDate() ? QDate() : edit->date();
    };
    f.born = dateOf(bornEdit, bornUnknown);
    f.died = dateOf(diedEdit, diedUnknown);
    f.genderIndex = genderCombo->currentIndex();
    f.photos = photoNumbers();
    return f;
}

void CPersonsDlg::showForm(const PersonForm &f)
{
    // Long texts show from their start.
    for (auto [edit, text] : {std::pair{firstNameEdit, &f.firstName}, std::pair{lastNameEdit, &f.lastName},
                              std::pair{pseudonymEdit, &f.pseudonym}}) {
        edit->setText(*text);
        edit->setCursorPosition(0);
    }
    linksEdit->setPlainText(f.links);
    infoEdit->setPlainText(f.info);
    notesEdit->setPlainText(f.notes2);
    for (auto [edit, unknown, date] :
         {std::tuple{bornEdit, bornUnknown, f.born}, std::tuple{diedEdit, diedUnknown, f.died}}) {
        // The box is set first; its toggled signal fires only when the state changes, so
        // setDateUnknown is also called directly. The valid date is set after the editor has been
        // enabled.
        unknown->setChecked(!date.isValid());
        setDateUnknown(edit, !date.isValid());
        if (date.isValid())
            edit->setDate(date);
    }
    genderCombo->setCurrentIndex(f.genderIndex);
    photos->clear();
    for (qint32 n : f.photos)
        photos->appendImage(n);
    // The first photo is the current one.
    photos->list->setCurrentRow(f.photos.isEmpty() ? -1 : 0);
}

QList<qint32> CPersonsDlg::photoNumbers() const
{
    return photos->imageNumbers();
}

void CPersonsDlg::OnChangeTab(QListWidgetItem *current, QListWidgetItem *)
{
    if (m_refilling)
        return;
    const int row = current ? list->row(current) : -1;
    // Moving away from a person with edits asks first; on Cancel the list is put back on the shown
    // row and the form stays as typed.
    if (row != m_shownRow && !settleChanges()) {
        // Back to the changed person, with the typing as it is; once more
        // after the click that chose the other row has selected it.
        backToShownRow();
        QTimer::singleShot(0, this, &CPersonsDlg::backToShownRow);
        return;
    }
    showRow(row);
}

void CPersonsDlg::backToShownRow()
{
    // Blocking the list's signals keeps the restored selection from entering OnChangeTab again.
    const QSignalBlocker block(list);
    list->setCurrentRow(m_shownRow, QItemSelectionModel::ClearAndSelect);
}

void CPersonsDlg::showRow(int row)
{
    const int p = PersonList::personOfRow(*m_db, row);
    showForm(p >= 0 ? PersonList::formOf(m_db->persons.at(p)) : PersonList::emptyForm());
    applyButton->setEnabled(p >= 0);
    deleteButton->setEnabled(p >= 0);
    // Row 0 has no person to give photos to.
    photos->setEnabled(p >= 0);
    m_shownRow = row;
    // The snapshot is read back from the widgets, not taken from the PersonForm, so it matches
    // what form() will return. A date below the minimum, for example, is read back as unknown.
    m_shown = form();
}

bool CPersonsDlg::hasChanges() const
{
    // Row 0 or no row never counts as changed, even when text was typed into its form.
    return PersonList::personOfRow(*m_db, m_shownRow) >= 0 && form() != m_shown;
}

bool CPersonsDlg::settleChanges()
{
    if (!hasChanges())
        return true;
    const PersonRec &person = m_db->persons.at(PersonList::personOfRow(*m_db, m_shownRow));
    // simplified() drops the extra space: first name "" and last name "Smith" gives "Smith", and
    // two empty names give the general question.
    const QString name = (person.firstName + QLatin1Char(' ') + person.lastName).simplified();
    const QString question = name.isEmpty() ? tr(QStringLiteral("Apply the changes to this person?"))
                                            : tr(QStringLiteral("Apply the changes to %1?")).arg(name);
    const qint32 answer = InfoPages::questionWithCancel(m_settings, this, QStringLiteral("Question"), question,
                                                        tr(QStringLiteral("Apply")), tr(QStringLiteral("Discard")));
    // Discard makes the current form the snapshot, so it is not asked about again, and its text
    // stays on screen until another row is shown. Only Cancel returns false, and the caller then
    // stays where it is.
    if (answer == InfoPages::kYes)
        applyRow(m_shownRow);
    else if (answer == InfoPages::kNo)
        m_shown = form(); // dropped: the form is left as it is
    return answer != InfoPages::kCancelled;
}

void CPersonsDlg::OnAdd()
{
    if (!settleChanges())
        return;
    // This is settled first, so the move to the new row finds nothing to ask. The person is
    // appended, so the last row is the new one.
    PersonList::addPerson(*m_db, tr(QStringLiteral("New")));
    fillList();
    list->setCurrentRow(list->count() - 1);
}

void CPersonsDlg::OnApply()
{
    applyRow(m_shownRow);
}

void CPersonsDlg::applyRow(int row)
{
    // Row 0 and rows out of range change nothing.
    if (!PersonList::applyPerson(*m_db, row, form()))
        return;
    // The snapshot follows the applied form, so the row no longer counts as changed.
    m_shown = form();
    // The row reads the name just applied.
    list->item(row)->setText(PersonList::rowText(m_db->persons.at(PersonList::personOfRow(*m_db, row))));
}

void CPersonsDlg::OnDelete()
{
    const int row = list->currentRow();
    // With row 0 or no selection there is nothing to delete and no question.
    if (PersonList::personOfRow(*m_db, row) < 0 || !confirm())
        return;
    if (!PersonList::deletePerson(*m_db, row))
        return;
    // The deleted person's form goes with it.
    m_shownRow = -1;
    // With m_shownRow at -1, the row change that follows has nothing to settle.
    fillList();
    // The person that moved into the deleted one's place, else the one before it.
    list->setCurrentRow(std::min(row, int(list->count()) - 1));
}

void CPersonsDlg::OnOk()
{
    if (!settleChanges())
        return;
    // Close sets result to 0 and accepts once the changes are settled.
    result = 0;
    finish(QDialog::Accepted);
}

void CPersonsDlg::OnCancel()
{
    // Escape and a close from outside ask about the form's changes too.
    if (!settleChanges())
        return;
    finish(QDialog::Rejected);
}

void CPersonsDlg::OnExit()
{
    // Exit behaves like Close.
    OnOk();
}

CPersonsDlgWin::CPersonsDlgWin(CAppSettings *settings, CCollectionDB *collection, QWidget *parent)
    : CDialogFrame(parent)
{
    // The title is translated through thTr, not through the settings.
    setWindowTitle(thTr(QStringLiteral("Authors Manager")));
    dlg = new CPersonsDlg(settings, collection, this);
    setContent(dlg);
}
