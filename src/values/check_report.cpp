/*
 * Forms the tab-separated lines for a row that has already been judged. The balance line comes
 * first, even for a row without findings, and each finding then adds a line.
 */
#include "values/check_report.h"

#include <string_view>

namespace quenbrax {
namespace {

std::string field(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  }
  return result;
}

}  // namespace

std::string checkReportHeader() { return "row\tion balance %\tcell\ttext\tfinding"; }

std::vector<std::string> checkReportLines(const RowCheck& check) {
  const std::string row = std::to_string(check.row);
  std::string figure = balanceColumnText(check);
  if (check.ionBalance) figure.erase(figure.size() - 2);  // " %": the header names the unit
  std::vector<std::string> lines;
  // The closing tabs leave three empty fields, keeping five columns as in the header.
  lines.push_back(row + "\t" + figure + "\t\t\t");
  for (const Finding& finding : check.findings) {
    lines.push_back(row + "\t\t" + field(finding.cell) + "\t" + field(finding.text) + "\t" +
                    field(finding.effect + "; " + finding.remedy));
  }
  return lines;
}

}  // namespace quenbrax
