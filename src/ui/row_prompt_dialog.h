// The row prompt of the desktop program: the prompt's title and text over a line for the row,
// and below it the choice of what a value below the detection limit becomes, worded in Slovene
// and English. The choice is remembered between program starts (QSettings); with none stored it
// is "keep".
#pragma once

#include <QDialog>
#include <QString>

#include "values/below_limit.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace quenbrax {

// The choice's wording in the prompt: "polovica meje zaznavnosti / half the limit" and so on.
QString belowLimitWording(BelowLimit choice);

// The choice stored by the last accepted prompt; kKeep when none is stored or what is stored is
// no choice.
BelowLimit rememberedBelowLimit();
// Stores `choice` for the next program start.
void rememberBelowLimit(BelowLimit choice);

class RowPromptDialog : public QDialog {
  Q_OBJECT

 public:
  // A modal prompt over `parent` with an empty answer and `choice` chosen, and PHREEQC to be run
  // after the conversion when `runPhreeqc`.
  RowPromptDialog(QWidget* parent, const QString& title, const QString& prompt, BelowLimit choice,
                  bool runPhreeqc = false);

  QString labelText() const;
  QString textValue() const;
  void setTextValue(const QString& text);
  BelowLimit belowLimit() const;
  void setBelowLimit(BelowLimit choice);
  // The choice "Zaženi PHREEQC / Run PHREEQC" after the conversion.
  bool runPhreeqc() const;
  void setRunPhreeqc(bool run);

 signals:
  // The user picked another choice (the preview judges the rows anew).
  void belowLimitChanged(quenbrax::BelowLimit choice);

 private:
  QLabel* label_ = nullptr;
  QLineEdit* answer_ = nullptr;
  QComboBox* choices_ = nullptr;
  QCheckBox* runPhreeqc_ = nullptr;
};

}  // namespace quenbrax
