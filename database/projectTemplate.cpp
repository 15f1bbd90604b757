/*
 * Builds a new project database from a text template, in two stages. The template is read line by
 * line into plain structs, with names, types and literals checked on the way, so a bad template
 * stops the work before any file exists. Those structs then drive DAO: the tables are created with
 * their fields and indexes, and after the last table the rows go in as INSERT statements. All of
 * this happens in a temporary file that gets its real name through a hard link at the end.
 */
#include "database/projectTemplate.h"

#include "dao/afxdao.h"
#include "mfc/wformat.h"

#include <algorithm>
#include <cerrno>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const wchar_t* kTemplateFolder = L"product";
constexpr const wchar_t* kTemplateFileName = L"project-template.txt";
// Jet keeps at most this many characters in a text field.
constexpr long kMaxTextFieldSize = 255;
constexpr long kJetCollatingOrder = 1033;

// What the project search takes for a project database (and what it passes over).
constexpr const wchar_t* kModuleKey = L"qv_hvac";
// The key and these endings stay in lower case, because names are lowered before the comparison.
// findProjectDatabase tries the same two extensions, so both places must change together.
constexpr const wchar_t* kProjectExtensions[] = {L"qv", L"mdb"};
// Compared in exactly this case, before any lowering, as findDatabaseFile does with its own copy.
constexpr const wchar_t* kNotAProjectPrefix = L"52-QV";

// The flag is needed because counter and long are both dbLong and differ only in the
// auto-increment attribute that buildTable sets.
struct FieldType {
    const wchar_t* word;
    short type;
    bool counter;
};

constexpr FieldType kFieldTypes[] = {
    {L"counter", dbLong, true},       {L"long", dbLong, false},     {L"short", dbInteger, false},
    {L"byte", dbByte, false},         {L"double", dbDouble, false}, {L"single", dbSingle, false},
    {L"currency", dbCurrency, false}, {L"yesno", dbBoolean, false}, {L"date", dbDate, false},
    {L"memo", dbMemo, false},         {L"text", dbText, false},
};

struct TemplateField {
    std::wstring name;
    short type = dbText;
    long size = 0;
    bool counter = false;
    bool required = false;
    // The literal as written, quotes included. Empty means no default, since the reader accepts no
    // empty literal.
    std::wstring defaultValue;
};

struct TemplateIndex {
    std::wstring name;
    bool primary = false;
    bool unique = false;
    std::vector<std::wstring> fields;
};

struct TemplateTable {
    std::wstring name;
    std::vector<TemplateField> fields;
    std::vector<TemplateIndex> indexes;
};

struct TemplateRow {
    std::wstring table;
    std::vector<std::pair<std::wstring, std::wstring>> values; // field, Jet literal
};

// Rows are kept apart from the tables so that every table exists before the first row is inserted.
struct ProjectTemplate {
    std::vector<TemplateTable> tables;
    std::vector<TemplateRow> rows;
};

std::wstring lower(std::wstring s) {
    for (wchar_t& c : s) {
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    }
    return s;
}

bool equalsNoCase(const std::wstring& a, const std::wstring& b) {
    return lower(a) == lower(b);
}

// Words separated by blanks; a double-quoted stretch (quotes doubled inside) belongs to its
// word and keeps its quotes. False for a quote left open.
bool splitWords(const std::wstring& line, std::vector<std::wstring>& words) {
    words.clear();
    std::wstring word;
    bool inWord = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const wchar_t c = line[i];
        if (c == L'"') {
            inWord = true;
            word += c;
            for (++i;; ++i) {
                if (i >= line.size()) {
                    return false;
                }
                word += line[i];
                if (line[i] == L'"') {
                    // A doubled quote is text and not the end, so both marks are copied: "a""b"
                    // stays one word of six characters.
                    if (i + 1 < line.size() && line[i + 1] == L'"') {
                        word += line[++i];
                        continue;
                    }
                    break;
                }
            }
        } else if (std::iswspace(static_cast<wint_t>(c))) {
            if (inWord) {
                words.push_back(word);
                word.clear();
                inWord = false;
            }
        } else {
            inWord = true;
            word += c;
        }
    }
    if (inWord) {
        words.push_back(word);
    }
    return true;
}

// The number must fill the whole word: for 12x wcstod stops at the x, so end is not at the
// terminator. An empty word would leave end at the terminator too and is refused first.
bool isNumber(const std::wstring& s) {
    if (s.empty()) {
        return false;
    }
    wchar_t* end = nullptr;
    std::wcstod(s.c_str(), &end);
    return end && *end == L'\0';
}

// splitWords also joins pieces such as "a"b"c" into one word, so the outer quotes prove nothing
// until the inner ones are found to come in pairs.
bool isQuotedText(const std::wstring& s) {
    if (s.size() < 2 || s.front() != L'"' || s.back() != L'"') {
        return false;
    }
    for (size_t i = 1; i + 1 < s.size(); ++i) {
        if (s[i] == L'"') {
            // In a word of three quotes the middle one could pair only with the closing one; i + 2
            // then equals the size 3 and the word is refused.
            if (i + 2 >= s.size() || s[i + 1] != L'"') {
                return false;
            }
            ++i;
        }
    }
    return true;
}

// Values go into the field defaults and the INSERT text as they are, so their form is checked here
// and nowhere later.
bool isLiteral(const std::wstring& s) {
    const std::wstring word = lower(s);
    return isNumber(s) || isQuotedText(s) || word == L"true" || word == L"false" || word == L"null";
}

const TemplateField* findField(const TemplateTable& table, const std::wstring& name) {
    for (const TemplateField& f : table.fields) {
        if (equalsNoCase(f.name, name)) {
            return &f;
        }
    }
    return nullptr;
}

// The pointer goes stale when a table is added, since the vector may move its elements; callers
// use it within one line only.
TemplateTable* findTable(ProjectTemplate& t, const std::wstring& name) {
    for (TemplateTable& table : t.tables) {
        if (equalsNoCase(table.name, name)) {
            return &table;
        }
    }
    return nullptr;
}

// Adds each line to the structure it was given and keeps no other state: the last table in it is
// the one that field and index lines extend. References look backwards only, so a table or field
// must be defined above the lines that name it.
class TemplateReader {
public:
    explicit TemplateReader(ProjectTemplate& out) : m_out(out) {}

    // Reads one line; false with `problem` set when it is not a valid statement.
    bool line(const std::wstring& text, std::wstring& problem) {
        std::vector<std::wstring> w;
        if (!splitWords(text, w)) {
            problem = L"a quoted text is not closed";
            return false;
        }
        if (w.empty() || w[0][0] == L'#') {
            return true;
        }
        const std::wstring keyword = lower(w[0]);
        if (keyword == L"table") {
            return table(w, problem);
        }
        if (keyword == L"field") {
            return field(w, problem);
        }
        if (keyword == L"index") {
            return index(w, problem);
        }
        if (keyword == L"row") {
            return row(w, problem);
        }
        problem = L"unknown statement \"" + w[0] + L"\"";
        return false;
    }

private:
    bool table(const std::vector<std::wstring>& w, std::wstring& problem) {
        if (w.size() != 2) {
            problem = L"a table line names one table";
            return false;
        }
        if (findTable(m_out, w[1])) {
            problem = L"table " + w[1] + L" is defined twice";
            return false;
        }
        m_out.tables.push_back({w[1], {}, {}});
        return true;
    }

    TemplateTable* current(std::wstring& problem) {
        if (m_out.tables.empty()) {
            problem = L"a field or index line before the first table line";
            return nullptr;
        }
        return &m_out.tables.back();
    }

    bool field(const std::vector<std::wstring>& w, std::wstring& problem) {
        TemplateTable* t = current(problem);
        if (!t) {
            return false;
        }
        if (w.size() < 3) {
            problem = L"a field line needs a name and a type";
            return false;
        }
        TemplateField f;
        f.name = w[1];
        if (findField(*t, f.name)) {
            problem = L"field " + f.name + L" is defined twice";
            return false;
        }
        std::wstring typeWord = lower(w[2]);
        const size_t open = typeWord.find(L'(');
        std::wstring sizeText;
        // For text(40), open is 4 and the word has 8 characters, so the size is the 2 characters
        // from position 5 and the type word becomes text.
        if (open != std::wstring::npos) {
            if (typeWord.back() != L')') {
                problem = L"type " + w[2] + L" is not closed";
                return false;
            }
            sizeText = typeWord.substr(open + 1, typeWord.size() - open - 2);
            typeWord = typeWord.substr(0, open);
        }
        auto type = std::find_if(std::begin(kFieldTypes), std::end(kFieldTypes),
                                 [&](const FieldType& e) { return typeWord == e.word; });
        if (type == std::end(kFieldTypes)) {
            problem = L"unknown type " + w[2];
            return false;
        }
        f.type = type->type;
        f.counter = type->counter;
        if (f.type == dbText) {
            wchar_t* end = nullptr;
            f.size = sizeText.empty() ? 0 : std::wcstol(sizeText.c_str(), &end, 10);
            // end is set only when there was a size to parse, so the empty test comes first.
            // Looking at *end refuses 40x, which wcstol would read as 40.
            if (sizeText.empty() || *end != L'\0' || f.size < 1 || f.size > kMaxTextFieldSize) {
                problem = L"a text field needs a size of 1 to 255: text(SIZE)";
                return false;
            }
        } else if (open != std::wstring::npos) {
            problem = L"only text fields take a size";
            return false;
        }
        for (size_t i = 3; i < w.size(); ++i) {
            const std::wstring word = lower(w[i]);
            if (word == L"required") {
                f.required = true;
            } else if (word == L"default" && i + 1 < w.size() && isLiteral(w[i + 1])) {
                // Steps over the literal, or the next turn would take it for an option. A default
                // without a literal ends in the error below.
                f.defaultValue = w[++i];
            } else {
                problem = L"unexpected \"" + w[i] + L"\" in a field line";
                return false;
            }
        }
        if (f.counter && (f.required || !f.defaultValue.empty())) {
            problem = L"a counter takes neither required nor a default";
            return false;
        }
        t->fields.push_back(f);
        return true;
    }

    bool index(const std::vector<std::wstring>& w, std::wstring& problem) {
        TemplateTable* t = current(problem);
        if (!t) {
            return false;
        }
        if (w.size() < 3) {
            problem = L"an index line needs a name and at least one field";
            return false;
        }
        TemplateIndex ix;
        ix.name = w[1];
        for (size_t i = 2; i < w.size(); ++i) {
            const std::wstring word = lower(w[i]);
            // The two options count only before the first field; in "index Main primary Id unique"
            // the last word must be a field named unique.
            if (ix.fields.empty() && word == L"primary") {
                ix.primary = true;
            } else if (ix.fields.empty() && word == L"unique") {
                ix.unique = true;
            } else if (findField(*t, w[i])) {
                ix.fields.push_back(w[i]);
            } else {
                problem = L"index " + ix.name + L" names field " + w[i] + L", which " + t->name +
                          L" does not have";
                return false;
            }
        }
        if (ix.fields.empty()) {
            problem = L"index " + ix.name + L" has no field";
            return false;
        }
        t->indexes.push_back(ix);
        return true;
    }

    bool row(const std::vector<std::wstring>& w, std::wstring& problem) {
        if (w.size() < 3) {
            problem = L"a row line needs a table and at least one FIELD=VALUE";
            return false;
        }
        TemplateTable* t = findTable(m_out, w[1]);
        if (!t) {
            problem = L"row of table " + w[1] + L", which is not defined above";
            return false;
        }
        TemplateRow r{t->name, {}};
        for (size_t i = 2; i < w.size(); ++i) {
            // Cuts at the first =, so Note="a=b" gives the name Note and the value "a=b". A word
            // without = gets an empty value, which isLiteral refuses.
            const size_t eq = w[i].find(L'=');
            const std::wstring name = eq == std::wstring::npos ? w[i] : w[i].substr(0, eq);
            const std::wstring value = eq == std::wstring::npos ? L"" : w[i].substr(eq + 1);
            if (!findField(*t, name)) {
                problem = L"row names field " + name + L", which " + t->name + L" does not have";
                return false;
            }
            if (!isLiteral(value)) {
                problem = L"the value of " + name + L" is not a number, a quoted text, True, " +
                          L"False or Null";
                return false;
            }
            r.values.emplace_back(name, value);
        }
        m_out.rows.push_back(r);
        return true;
    }

    ProjectTemplate& m_out;
};

// Stops at the first bad line and gives its number, counted from 1 with blank and # lines
// included. out is then partly filled and must be dropped.
bool readTemplate(const std::string& path, ProjectTemplate& out, CString& error) {
    std::ifstream in(path);
    if (!in) {
        error = CString(L"Cannot read the project template ") + CString(path.c_str()) + L".";
        return false;
    }
    TemplateReader reader(out);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::wstring problem;
        if (!reader.line(qvfmt::widen(line), problem)) {
            error = CString(L"Project template ") + CString(path.c_str()) + L", line " +
                    CString(std::to_wstring(number)) + L": " + CString(problem) + L".";
            return false;
        }
    }
    if (out.tables.empty()) {
        error = CString(L"The project template ") + CString(path.c_str()) + L" defines no table.";
        return false;
    }
    return true;
}

// A name the project search would take: it holds the module key and ends in one of the
// project extensions, without regard to case, and does not begin with the excluded prefix.
bool isProjectDatabaseName(const std::wstring& name) {
    if (name.rfind(kNotAProjectPrefix, 0) == 0) {
        return false;
    }
    // The last dot decides: qv_hvac.qv.bak is not taken, since its extension is bak, while
    // Office.QV_HVAC.MDB is, since its lowered stem holds the key.
    const size_t dot = name.rfind(L'.');
    if (dot == std::wstring::npos) {
        return false;
    }
    const std::wstring stem = lower(name.substr(0, dot));
    const std::wstring extension = lower(name.substr(dot + 1));
    if (stem.find(kModuleKey) == std::wstring::npos) {
        return false;
    }
    return std::any_of(std::begin(kProjectExtensions), std::end(kProjectExtensions),
                       [&](const wchar_t* e) { return extension == e; });
}

std::optional<fs::path> existingProjectDatabase(const fs::path& folder) {
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        if (isProjectDatabaseName(qvfmt::widen(entry.path().filename().string()))) {
            return entry.path();
        }
    }
    return std::nullopt;
}

// A row of Layer with Name="A" and Size=3 becomes INSERT INTO [Layer] ([Name], [Size]) VALUES
// ("A", 3). The brackets allow names that are also SQL words.
std::wstring insertStatement(const TemplateRow& row) {
    std::wstring names;
    std::wstring values;
    for (const auto& [field, value] : row.values) {
        names += (names.empty() ? L"[" : L", [") + field + L"]";
        values += (values.empty() ? L"" : L", ") + value;
    }
    return L"INSERT INTO [" + row.table + L"] (" + names + L") VALUES (" + values + L")";
}

// The definition is put together first and enters the database with Append, so fields and indexes
// have to come before that call. DAO errors pass out as exceptions to createProjectDatabase.
void buildTable(CDaoDatabase& database, const TemplateTable& table) {
    CDaoTableDef def(&database);
    def.Create(table.name.c_str());
    for (const TemplateField& f : table.fields) {
        CDaoFieldInfo info;
        info.m_strName = f.name.c_str();
        info.m_nType = f.type;
        info.m_lSize = f.size;
        info.m_lAttributes = f.counter ? dbAutoIncrField : 0;
        info.m_bRequired = f.required ? TRUE : FALSE;
        info.m_bAllowZeroLength = f.type == dbText || f.type == dbMemo ? TRUE : FALSE;
        info.m_lCollatingOrder = kJetCollatingOrder;
        info.m_strDefaultValue = f.defaultValue.c_str();
        def.CreateField(info);
    }
    for (const TemplateIndex& ix : table.indexes) {
        CDaoIndexInfo info;
        info.m_strName = ix.name.c_str();
        info.m_bPrimary = ix.primary ? TRUE : FALSE;
        // A primary key cannot hold duplicates, so primary alone sets both flags.
        info.m_bUnique = ix.unique || ix.primary ? TRUE : FALSE;
        std::vector<CDaoIndexFieldInfo> fields;
        for (const std::wstring& name : ix.fields) {
            fields.push_back({name.c_str(), FALSE});
        }
        info.setFields(std::move(fields));
        def.CreateIndex(info);
    }
    def.Append();
    def.Close();
}

// Often there is nothing to remove, so errors are ignored through ec.
void removeScratch(const fs::path& scratch) {
    std::error_code ec;
    fs::remove(scratch, ec);
    fs::remove(fs::path(scratch.string() + "-journal"), ec);
}

} // namespace

// Reads the link Linux keeps to the running program, so the result does not depend on the
// directory it was started from. The current directory stands in only when the link cannot be
// read.
CString defaultProjectTemplatePath() {
    std::error_code ec;
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    const fs::path folder = ec ? fs::current_path(ec) : program.parent_path();
    return CString(qvfmt::widen(
        (folder / qvfmt::narrow(kTemplateFolder) / qvfmt::narrow(kTemplateFileName)).string()));
}

// Folder, template and existing database are checked before anything is written, so these refusals
// leave the folder as it was. createdPath is set only on success.
bool createProjectDatabase(const CString& folder, CString& createdPath, CString& error,
                           const CString& templatePath) {
    createdPath.Empty();
    error.Empty();
    CString folderText = folder;
    folderText.TrimRight();
    const fs::path dir(qvfmt::narrow(folderText.str()));
    std::error_code ec;
    if (folderText.IsEmpty() || !fs::is_directory(dir, ec)) {
        error = CString(L"The folder ") + folderText + L" does not exist.";
        return false;
    }

    ProjectTemplate projectTemplate;
    const CString templateFile =
        templatePath.IsEmpty() ? defaultProjectTemplatePath() : templatePath;
    if (!readTemplate(qvfmt::narrow(templateFile.str()), projectTemplate, error)) {
        return false;
    }

    if (auto existing = existingProjectDatabase(dir)) {
        error = CString(L"The folder already holds the project database ") +
                CString(qvfmt::widen(existing->string())) + L"; nothing was created.";
        return false;
    }

    // Built under a name the project search passes over, and put in place only when complete.
    const fs::path target = dir / qvfmt::narrow(kNewProjectDatabaseName);
    // Process 1234 writes qv_hvac.qv.1234.partial: the last extension is partial, so neither
    // search takes it, and two programs do not share a file. It has to lie in the target's folder,
    // as a hard link cannot cross file systems.
    const fs::path scratch = dir / (qvfmt::narrow(kNewProjectDatabaseName) + "." +
                                    std::to_string(::getpid()) + ".partial");
    removeScratch(scratch);
    std::wstring failure;
    try {
        // Declared inside the try, so it is destroyed before a handler runs and before the file is
        // linked or removed.
        CDaoDatabase database;
        database.Create(qvfmt::widen(scratch.string()).c_str(), dbLangGeneral);
        for (const TemplateTable& table : projectTemplate.tables) {
            buildTable(database, table);
        }
        for (const TemplateRow& row : projectTemplate.rows) {
            // dbFailOnError turns a row that cannot be written into an exception; without it the
            // project could lack rows unnoticed.
            database.Execute(insertStatement(row).c_str(), dbFailOnError);
        }
        database.Close();
    } catch (CDaoException* e) {
        // This handler has to come before the one for CException, its base class, which would
        // otherwise catch these too and lose the DAO description.
        failure = e->m_pErrorInfo ? e->m_pErrorInfo->m_strDescription.str() : L"database error";
        e->Delete();
    } catch (CException* e) {
        wchar_t text[512] = {};
        e->GetErrorMessage(text, 512);
        failure = text;
        e->Delete();
    }
    if (!failure.empty()) {
        removeScratch(scratch);
        error = CString(L"Creating the project database failed: ") + CString(failure);
        return false;
    }
    // A link fails when the name has been taken meanwhile, so nothing is ever replaced.
    const int linked = ::link(scratch.c_str(), target.c_str());
    // Saved at once, because the removal below can change errno.
    const int linkError = errno;
    // After a good link the file has two names and only the temporary one goes; after a failed one
    // the file itself goes.
    removeScratch(scratch);
    if (linked != 0) {
        error = CString(L"Could not put the project database in place as ") +
                CString(qvfmt::widen(target.string())) + L": " +
                CString(qvfmt::widen(std::generic_category().message(linkError))) + L".";
        return false;
    }
    createdPath = CString(qvfmt::widen(target.string()));
    return true;
}
