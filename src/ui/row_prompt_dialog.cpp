/*
 * Builds the modal form that asks for rows, and keeps its choice for values below the detection
 * limit in the program's settings. The combo box is filled from kChoices, so an item's position is
 * the index by which belowLimit() reads the choice back and setBelowLimit() selects it. The dialog
 * itself does not store the choice: that takes a call of rememberBelowLimit(), which
 * rememberedBelowLimit() reads at a later start.
 */
#include "ui/row_prompt_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QVBoxLayout>
#include <optional>

#include "ui/program_settings.h"

namespace quenbrax {
namespace {

// In the order the prompt lists them; each item's data is its index here.
constexpr BelowLimit kChoices[] = {BelowLimit::kKeep, BelowLimit::kLimit, BelowLimit::kHalf,
                                   BelowLimit::kZero, BelowLimit::kOmit};

constexpr const char* kSettingsKey = "conversion/belowLimit";

}  // namespace

QString belowLimitWording(BelowLimit choice) {
  switch (choice) {
    case BelowLimit::kKeep:
      return QStringLiteral("pusti kot besedilo (<0,01) / keep the text (<0.01)");
    case BelowLimit::kLimit:
      return QStringLiteral("meja zaznavnosti / the detection limit");
    case BelowLimit::kHalf:
      return QStringLiteral("polovica meje zaznavnosti / half the limit");
    case BelowLimit::kZero:
      return QStringLiteral("nič / zero");
    case BelowLimit::kOmit:
      return QStringLiteral("brez vrstice za to snov / no line for that analyte");
  }
  // Reached only by a value outside the enumerators above; with no default case, a compiler can
  // warn when a new one lacks its wording.
  return {};
}

BelowLimit rememberedBelowLimit() {
  const QString stored = programSettings().value(QLatin1String(kSettingsKey)).toString();
  return parseBelowLimit(stored.toStdString()).value_or(BelowLimit::kKeep);
}

void rememberBelowLimit(BelowLimit choice) {
  QSettings settings = programSettings();
  // Stored by name and not by index, so reordering kChoices leaves a stored choice valid. The
  // length is passed along, so the name need not end in a null character.
  settings.setValue(QLatin1String(kSettingsKey),
                    QString::fromUtf8(belowLimitName(choice).data(),
                                      static_cast<qsizetype>(belowLimitName(choice).size())));
  settings.sync();
}

RowPromptDialog::RowPromptDialog(QWidget* parent, const QString& title, const QString& prompt,
                                 BelowLimit choice, bool runPhreeqc)
    : QDialog(parent) {
  setObjectName(QStringLiteral("rowPrompt"));
  setModal(true);
  setWindowTitle(title);

  label_ = new QLabel(prompt, this);
  answer_ = new QLineEdit(this);
  answer_->setObjectName(QStringLiteral("rowAnswer"));
  label_->setBuddy(answer_);

  auto* choiceLabel = new QLabel(
      QStringLiteral("Vrednost pod mejo zaznavnosti / A value below the detection limit:"), this);
  choices_ = new QComboBox(this);
  choices_->setObjectName(QStringLiteral("belowLimitChoice"));
  for (const BelowLimit each : kChoices) choices_->addItem(belowLimitWording(each));
  choiceLabel->setBuddy(choices_);
  // Chosen before the signal is connected, so the starting choice does not emit belowLimitChanged;
  // a later setBelowLimit() that moves the index does.
  setBelowLimit(choice);
  connect(choices_, &QComboBox::currentIndexChanged, this,
          [this] { emit belowLimitChanged(belowLimit()); });

  runPhreeqc_ = new QCheckBox(
      QStringLiteral("Po pretvorbi zaženi PHREEQC / Run PHREEQC after the conversion"), this);
  runPhreeqc_->setObjectName(QStringLiteral("runPhreeqc"));
  runPhreeqc_->setChecked(runPhreeqc);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // OK closes the dialog whatever the answer holds, an empty line included; the text is not
  // checked here.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label_);
  layout->addWidget(answer_);
  layout->addSpacing(6);
  layout->addWidget(choiceLabel);
  layout->addWidget(choices_);
  layout->addSpacing(6);
  layout->addWidget(runPhreeqc_);
  layout->addWidget(buttons);
  answer_->setFocus();
}

QString RowPromptDialog::labelText() const { return label_->text(); }

QString RowPromptDialog::textValue() const { return answer_->text(); }

void RowPromptDialog::setTextValue(const QString& text) { answer_->setText(text); }

BelowLimit RowPromptDialog::belowLimit() const {
  const int index = choices_->currentIndex();
  // currentIndex() is -1 when no item is selected; the range check then gives kKeep and keeps the
  // read inside kChoices. Index 2 gives kHalf.
  return index >= 0 && index < static_cast<int>(std::size(kChoices)) ? kChoices[index]
                                                                     : BelowLimit::kKeep;
}

bool RowPromptDialog::runPhreeqc() const { return runPhreeqc_->isChecked(); }

void RowPromptDialog::setRunPhreeqc(bool run) { runPhreeqc_->setChecked(run); }

void RowPromptDialog::setBelowLimit(BelowLimit choice) {
  for (int i = 0; i < static_cast<int>(std::size(kChoices)); ++i) {
    // A choice missing from kChoices leaves the selection as it was, and selecting the current
    // item again emits nothing.
    if (kChoices[i] == choice) choices_->setCurrentIndex(i);
  }
}

}  // namespace quenbrax
