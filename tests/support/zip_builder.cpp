/*
 * Packs named contents into a zip archive in memory through libzip, and assembles a one-sheet
 * workbook from XML fragments. add() only records a member; bytes() builds the archive anew on
 * each call, and save() writes that result to a file. libzip does its real work when the archive
 * is closed, so the member contents must stay unchanged until then.
 */
#include "zip_builder.h"

#include <zip.h>

#include <stdexcept>

#include "xlsx_fixture.h"

namespace quenbrax::testing {

namespace {

// The message is copied before zip_discard(), which frees the archive that owns it. After a throw
// the archive is gone and must not be used.
void check(bool ok, zip_t* archive, const std::string& what) {
  if (!ok) {
    const std::string reason = archive != nullptr ? zip_strerror(archive) : "unknown";
    if (archive != nullptr) zip_discard(archive);
    throw std::runtime_error(what + ": " + reason);
  }
}

}  // namespace

// A repeated name is accepted here but makes bytes() throw, because zip_file_add() is called there
// without the overwrite flag.
ZipBuilder& ZipBuilder::add(const std::string& name, const std::string& content, bool deflate) {
  members_.push_back({name, content, deflate});
  return *this;
}

std::string ZipBuilder::bytes() const {
  zip_error_t error;
  zip_error_init(&error);
  // A buffer source with no data starts empty and grows as libzip writes to it.
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (target == nullptr) throw std::runtime_error("zip_source_buffer_create failed");
  // One reference passes to the archive; the other serves to read the result after the close.
  zip_source_keep(target);  // the archive's close would free it otherwise
  zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
  if (archive == nullptr) {
    zip_source_free(target);
    throw std::runtime_error(std::string("zip_open_from_source: ") + zip_error_strerror(&error));
  }
  zip_error_fini(&error);
  for (const Member& member : members_) {
    // The last argument 0 means that libzip does not free the data. It reads the content in place,
    // so no copy is made.
    zip_source_t* source =
        zip_source_buffer(archive, member.content.data(), member.content.size(), 0);
    check(source != nullptr, archive, "zip_source_buffer " + member.name);
    const zip_int64_t index = zip_file_add(archive, member.name.c_str(), source, ZIP_FL_ENC_RAW);
    // A successful add hands the source to the archive; after a failed one it is still ours, and
    // must be freed before check() throws.
    if (index < 0) zip_source_free(source);
    check(index >= 0, archive, "zip_file_add " + member.name);
    check(zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                   member.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0) == 0,
          archive, "zip_set_file_compression " + member.name);
  }
  // Here the contents are read, compressed and written to `target`. A failed close leaves the
  // archive open, so check() can still take its error and discard it.
  check(zip_close(archive) == 0, archive, "zip_close");
  std::string bytes;
  // Opens the finished archive for reading from its start.
  if (zip_source_open(target) != 0) {
    zip_source_free(target);
    throw std::runtime_error("zip_source_open failed");
  }
  char buffer[8192];
  for (zip_int64_t got; (got = zip_source_read(target, buffer, sizeof buffer)) > 0;) {
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  zip_source_close(target);
  zip_source_free(target);
  return bytes;
}

// bytes() runs first, so a failure to build the archive leaves an existing file untouched.
void ZipBuilder::save(const std::filesystem::path& path) const { writeFile(path, bytes()); }

// Fragments are inserted unescaped. The sheet data, shared strings and workbook properties get
// their enclosing element here, while `styles` must be a complete document with its own root.
ZipBuilder minimalWorkbook(const MinimalWorkbook& parts) {
  const std::string main = kMainNamespace;
  const std::string rels = kRelationshipsNamespace;
  const std::string packageRels = kPackageRelationshipsNamespace;
  const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
  std::string workbookRels = declaration + "<Relationships xmlns=\"" + packageRels + "\">" +
                             "<Relationship Id=\"rId1\" Type=\"" + rels +
                             "/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
  // The same test guards the relationship here and the part below, so neither appears without the
  // other. With styles but no shared strings the ids are rId1 and rId3; a gap does no harm, since
  // ids only have to be unique.
  if (!parts.sharedStrings.empty()) {
    workbookRels += "<Relationship Id=\"rId2\" Type=\"" + rels +
                    "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
  }
  if (!parts.styles.empty()) {
    workbookRels +=
        "<Relationship Id=\"rId3\" Type=\"" + rels + "/styles\" Target=\"styles.xml\"/>";
  }
  workbookRels += "</Relationships>";

  ZipBuilder builder;
  builder
      .add("[Content_Types].xml",
           declaration +
               "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
               "<Default Extension=\"rels\" "
               "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
               "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>")
      .add("_rels/.rels", declaration + "<Relationships xmlns=\"" + packageRels +
                              "\"><Relationship Id=\"rId1\" Type=\"" + rels +
                              "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>")
      .add("xl/workbook.xml",
           declaration + "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rels + "\">" +
               (parts.workbookPr.empty() ? "" : "<workbookPr " + parts.workbookPr + "/>") +
               "<sheets><sheet name=\"" + parts.sheetName +
               "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>")
      .add("xl/_rels/workbook.xml.rels", workbookRels)
      .add("xl/worksheets/sheet1.xml", declaration + "<worksheet xmlns=\"" + main +
                                           "\"><sheetData>" + parts.sheetData +
                                           "</sheetData></worksheet>");
  if (!parts.sharedStrings.empty()) {
    builder.add("xl/sharedStrings.xml",
                declaration + "<sst xmlns=\"" + main + "\">" + parts.sharedStrings + "</sst>");
  }
  if (!parts.styles.empty()) builder.add("xl/styles.xml", parts.styles);
  return builder;
}

}  // namespace quenbrax::testing
