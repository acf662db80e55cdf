#include "window/personsdlg.h"

#include "app/appsettings.h"
#include "app/dialogparts.h"
#include "app/translator.h"
#include "data/collectiondb.h"
#include "data/storage.h"
#include "editing/imagemanager.h"
#include "editing/picturefile.h"
#include "window/infodlg.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// As many photos as an item has pictures.
constexpr int kMaxPhotos = 16;

} // namespace

CPersonsDlg::CPersonsDlg(CAppSettings *settings, CCollectionDB *collection, QWidget *parent)
    : QWidget(parent), m_settings(settings), m_db(collection)
{
    DialogParts::stylePanel(this, settings);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 10, 10, 16);
    outer->setSpacing(10);

    const DialogParts::TitleBar bar = DialogParts::makeTitleBar(tr(QStringLiteral("Authors Manager")), this, settings);
    titleLabel = bar.title;
    hideButton = bar.hideButton;
    exitButton = bar.exitButton;
    outer->addLayout(bar.layout);

    auto *body = new QHBoxLayout;
    body->setSpacing(14);
    list = new QListWidget(this);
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
        // Authors of every age: the editor's own earliest date is 1752.
        d->setMinimumDate(QDate(100, 1, 1));
        return d;
    };

    firstNameEdit = new QLineEdit(this);
    lastNameEdit = new QLineEdit(this);
    pseudonymEdit = new QLineEdit(this);
    genderCombo = new QComboBox(this);
    genderCombo->addItem(QString());
    genderCombo->addItem(tr(QStringLiteral("Female")));
    genderCombo->addItem(tr(QStringLiteral("Male")));
    bornEdit = dateBox();
    diedEdit = dateBox();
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
    auto addWide = [&](int row, const QString &caption, QWidget *w) {
        QLabel *l = label(caption);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(l, row, 0);
        grid->addWidget(w, row, 1, 1, 3);
    };
    addWide(3, QStringLiteral("Links"), linksEdit);
    addWide(4, QStringLiteral("Additional Info"), infoEdit);
    addWide(5, QStringLiteral("Notes"), notesEdit);

    // The photos: one row of thumbnails with the editor's buttons beside it.
    photos = CImageManager::forEditing(kMaxPhotos, m_db->storage(), settings, this);
    const int thumb = PictureFile::kThumbnailSize;
    photos->list->setFlow(QListView::LeftToRight);
    photos->list->setWrapping(false);
    photos->list->setGridSize(QSize(thumb + 16, thumb + 24));
    photos->setMinimumHeight(thumb + 48);
    QLabel *photosLabel = label(QStringLiteral("Photos"));
    photosLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(photosLabel, 6, 0);
    grid->addWidget(photos, 6, 1, 1, 3);

    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnMinimumWidth(1, 170);
    grid->setColumnMinimumWidth(3, 170);
    grid->setRowStretch(7, 1);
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

    confirm = [this] {
        return InfoPages::question(m_settings, this, QStringLiteral("Question"),
                                   tr(QStringLiteral("Do You want to DELETE selected person?")) + QStringLiteral("\r\n")
                                       + tr(QStringLiteral("Are You sure?")))
               == 0;
    };

    connect(exitButton, &QToolButton::clicked, this, &CPersonsDlg::OnOk);
    connect(closeButton, &QPushButton::clicked, this, &CPersonsDlg::OnOk);
    connect(hideButton, &QToolButton::clicked, this, &CPersonsDlg::OnHide);
    connect(addButton, &QPushButton::clicked, this, &CPersonsDlg::OnAdd);
    connect(applyButton, &QPushButton::clicked, this, &CPersonsDlg::OnApply);
    connect(deleteButton, &QPushButton::clicked, this, &CPersonsDlg::OnDelete);
    connect(list, &QListWidget::currentItemChanged, this, &CPersonsDlg::OnChangeTab);

    fillList();
    list->setCurrentRow(0);
    OnChangeTab(list->currentItem(), nullptr);
    resize(sizeHint().expandedTo(QSize(760, 0)));
}

void CPersonsDlg::run(CAppSettings *settings, CCollectionDB *collection, QWidget *parent)
{
    CPersonsDlgWin win(settings, collection, parent);
    win.exec();
}

QString CPersonsDlg::tr(const QString &text) const
{
    return thTr(text);
}

void CPersonsDlg::fillList()
{
    list->clear();
    list->addItems(PersonList::rows(*m_db));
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
    f.born = bornEdit->date();
    f.died = diedEdit->date();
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
    bornEdit->setDate(f.born);
    diedEdit->setDate(f.died);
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
    const int p = PersonList::personOfRow(*m_db, current ? list->row(current) : -1);
    showForm(p >= 0 ? PersonList::formOf(m_db->persons.at(p)) : PersonList::emptyForm());
    applyButton->setEnabled(p >= 0);
    deleteButton->setEnabled(p >= 0);
    // Row 0 has no person to give photos to.
    photos->setEnabled(p >= 0);
}

void CPersonsDlg::OnAdd()
{
    PersonList::addPerson(*m_db, tr(QStringLiteral("New")));
    fillList();
    list->setCurrentRow(list->count() - 1);
}

void CPersonsDlg::OnApply()
{
    const int row = list->currentRow();
    if (!PersonList::applyPerson(*m_db, row, form()))
        return;
    // The row reads the name just applied.
    list->item(row)->setText(PersonList::rowText(m_db->persons.at(PersonList::personOfRow(*m_db, row))));
}

void CPersonsDlg::OnDelete()
{
    const int row = list->currentRow();
    if (PersonList::personOfRow(*m_db, row) < 0 || !confirm())
        return;
    if (!PersonList::deletePerson(*m_db, row))
        return;
    fillList();
    // The person that moved into the deleted one's place, else the one before it.
    list->setCurrentRow(std::min(row, int(list->count()) - 1));
}

void CPersonsDlg::OnOk()
{
    result = 0;
    window()->close();
}

void CPersonsDlg::OnHide()
{
    window()->showMinimized();
}

CPersonsDlgWin::CPersonsDlgWin(CAppSettings *settings, CCollectionDB *collection, QWidget *parent)
    : CDialogFrame(parent)
{
    setWindowTitle(thTr(QStringLiteral("Authors Manager")));
    dlg = new CPersonsDlg(settings, collection, this);
    setContent(dlg);
}
