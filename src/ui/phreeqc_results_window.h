// What PHREEQC computed for a written file, in a window in the preview's style: a row per
// solution with its sheet row, identifier, name, pH, ionic strength, PHREEQC's percent error
// beside Quenbrax's own ion balance, and the saturation index of the phases a groundwater user
// looks at first (or of all phases), each coloured by its sign; PHREEQC's errors and warnings
// below; buttons that open the .out, the .si.tsv and their folder. The window copies what it
// shows and keeps no reference to the run.
#pragma once

#include <QColor>
#include <QDialog>
#include <QUrl>
#include <functional>
#include <map>

#include "phreeqc/groundwater_phases.h"
#include "phreeqc/phreeqc_runner.h"

class QCheckBox;
class QPlainTextEdit;
class QStandardItemModel;
class QTableView;

namespace quenbrax {

// The background of an SI of that reading.
QColor saturationColour(Saturation saturation);

// The texts of the table's fixed columns, before the phases.
inline constexpr int kResultsFixedColumns = 7;

class PhreeqcResultsWindow : public QDialog {
  Q_OBJECT

 public:
  // How a button opens a file or folder; the program's opens it with the desktop's program.
  using Opener = std::function<void(const QUrl&)>;

  PhreeqcResultsWindow(const PhreeqcRun& run, const std::map<int, double>& ionBalances,
                       QWidget* parent = nullptr, Opener opener = {});

  // Shows all phases, or only the groundwater user's.
  void showAllPhases(bool all);
  const QStandardItemModel& model() const { return *model_; }

 private:
  void fill();

  PhreeqcResults results_;
  std::map<int, double> ionBalances_;
  std::vector<std::string> allPhases_;
  std::vector<std::string> groundwaterPhases_;
  bool allShown_ = false;
  Opener opener_;
  QStandardItemModel* model_ = nullptr;
  QTableView* table_ = nullptr;
  QCheckBox* allPhasesChoice_ = nullptr;
};

}  // namespace quenbrax
