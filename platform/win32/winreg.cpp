/*
 * Keeps a per-user registry in memory and mirrors it to one text file. The Reg calls lock the
 * single Registry, and those that work on keys turn a handle into a full path with pathOf, which
 * also loads the file on first use, then look the key up by lower-case path. A change to a key or
 * value rewrites the whole file at once. registryReadString, registryWriteString and the profile
 * calls sit on top and reach the keys through the Reg calls alone, so they hold no lock between
 * two of them.
 */
#include "win32/winreg.h"

#include "mfc/wformat.h"
#include "win32/winbase.h"

#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

namespace {

// data holds the raw bytes that RegQueryValueEx copies out; for a REG_SZ set through RegSetValueEx
// or read from an sz: entry they include the ending zero.
struct Value {
    std::wstring name; // as first written
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

struct Key {
    std::wstring path;                    // as first written, root included
    std::map<std::wstring, Value> values; // by lower-case name
};

struct Root {
    HKEY key;
    const wchar_t* name;
};

const Root kRoots[] = {{HKEY_CLASSES_ROOT, L"HKEY_CLASSES_ROOT"},
                       {HKEY_CURRENT_USER, L"HKEY_CURRENT_USER"},
                       {HKEY_LOCAL_MACHINE, L"HKEY_LOCAL_MACHINE"}};

// Keys and values are looked up by this form, so names that differ only in case are the same.
std::wstring lower(std::wstring_view text) {
    std::wstring out(text);
    for (auto& ch : out) {
        ch = static_cast<wchar_t>(std::towlower(ch));
    }
    return out;
}

class Registry {
public:
    // Registry's own methods do not lock; the Reg calls hold this from the handle lookup to the
    // save.
    std::recursive_mutex mutex;

    // The new file is read only at the next pathOf. That load drops the old keys and the open
    // handles too, so callers must open their keys again. An empty path goes back to the default
    // file.
    void setFile(const std::wstring& path) {
        m_file = path;
        m_loaded = false;
    }
    std::wstring file() const { return m_file.empty() ? defaultFile() : m_file; }
    bool lastWriteOk() const { return m_lastWriteOk; }

    // The full path of a handle, or empty when the handle is not open.
    std::wstring pathOf(HKEY key) {
        // find and create work on what is in memory, so this load has to come before them.
        load();
        for (const auto& root : kRoots) {
            if (key == root.key) {
                return root.name;
            }
        }
        auto it = m_handles.find(reinterpret_cast<uintptr_t>(key));
        return it == m_handles.end() ? std::wstring() : it->second;
    }
    Key* find(const std::wstring& path) {
        auto it = m_keys.find(lower(path));
        return it == m_keys.end() ? nullptr : &it->second;
    }
    // A root has no entry in m_keys until a value is set on it or the file names it, so find alone
    // cannot tell that it exists.
    bool isRoot(const std::wstring& path) const {
        for (const auto& root : kRoots) {
            if (lower(path) == lower(root.name)) {
                return true;
            }
        }
        return false;
    }
    // Makes the key and every key above it; true when it did not exist.
    bool create(const std::wstring& path) {
        if (find(path) || isRoot(path)) {
            return false;
        }
        // Goes up until a key or root that exists is met, then fills in downwards: for
        // HKEY_CURRENT_USER\Software\Tools it adds Software first, then Tools.
        size_t cut = path.rfind(L'\\');
        if (cut != std::wstring::npos) {
            create(path.substr(0, cut));
        }
        m_keys[lower(path)].path = path;
        return true;
    }
    // Gives a root its entry in m_keys, which create refuses to do.
    Key& rootKey(const std::wstring& path) {
        Key& key = m_keys[lower(path)];
        key.path = path;
        return key;
    }
    // A handle stands for a path, not for a Key: each open gives its own number, and closing one
    // leaves the others open. Numbers go on counting after a reload, so an old handle is not taken
    // for a new one.
    HKEY open(const std::wstring& path) {
        uintptr_t id = m_nextHandle++;
        m_handles[id] = path;
        return reinterpret_cast<HKEY>(id);
    }
    bool close(HKEY key) { return m_handles.erase(reinterpret_cast<uintptr_t>(key)) > 0; }

    void save() {
        std::wostringstream out;
        out << L"; The per-user registry of the CAD host. Keys in brackets, then their values.\n";
        for (const auto& [id, key] : m_keys) {
            out << L"[" << key.path << L"]\n";
            for (const auto& [lowerName, value] : key.values) {
                // The unnamed value is written as "@"; load turns that back into an empty name.
                out << quote(value.name.empty() ? L"@" : value.name) << L"=";
                writeData(out, value);
                out << L"\n";
            }
        }
        std::filesystem::path target(qvfmt::narrow(file()));
        std::error_code error;
        if (target.has_parent_path()) {
            std::filesystem::create_directories(target.parent_path(), error);
        }
        // The text goes to a .new file that then replaces the old one by rename, so a write that
        // breaks off leaves the previous file in place.
        std::filesystem::path fresh = target;
        fresh += ".new";
        {
            std::ofstream stream(fresh, std::ios::binary | std::ios::trunc);
            std::string bytes = qvfmt::narrow(out.str());
            stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            // A folder that could not be made or a file that could not be opened shows up here
            // too, as a failed stream.
            m_lastWriteOk = static_cast<bool>(stream.flush());
        }
        if (m_lastWriteOk) {
            std::filesystem::rename(fresh, target, error);
            m_lastWriteOk = !error;
        }
    }

private:
    // Uses XDG_CONFIG_HOME when set and not empty, else .config under HOME, else .config under the
    // current folder.
    static std::wstring defaultFile() {
        const char* config = std::getenv("XDG_CONFIG_HOME");
        std::string folder;
        if (config && *config) {
            folder = config;
        } else {
            const char* home = std::getenv("HOME");
            folder = std::string(home && *home ? home : ".") + "/.config";
        }
        return qvfmt::widen(folder + "/velloran/registry.txt");
    }
    // The escapes keep an entry on one line, which load depends on as it reads line by line: a"b
    // becomes "a\"b" and a newline becomes \n. unquote undoes this.
    static std::wstring quote(const std::wstring& text) {
        std::wstring out = L"\"";
        for (wchar_t ch : text) {
            if (ch == L'\\' || ch == L'"') {
                out += L'\\';
                out += ch;
            } else if (ch == L'\n') {
                out += L"\\n";
            } else {
                out += ch;
            }
        }
        return out + L"\"";
    }
    // Three forms, undone by readData: sz: with quoted text, dword: with a decimal number, and
    // hex(type): with bytes for the rest. Type 3 with the bytes 1 and 255 gives hex(3):01,ff.
    static void writeData(std::wostringstream& out, const Value& value) {
        if (value.type == REG_SZ) {
            std::wstring text(reinterpret_cast<const wchar_t*>(value.data.data()),
                              value.data.size() / sizeof(wchar_t));
            // The ending zero is left out of the file; readData adds it again.
            if (!text.empty() && text.back() == L'\0') {
                text.pop_back();
            }
            out << L"sz:" << quote(text);
        } else if (value.type == REG_DWORD && value.data.size() == sizeof(DWORD)) {
            DWORD number;
            std::memcpy(&number, value.data.data(), sizeof number);
            out << L"dword:" << number;
        } else {
            out << L"hex(" << value.type << L"):";
            for (size_t i = 0; i < value.data.size(); ++i) {
                out << (i ? L"," : L"") << qvfmt::format(L"%02x", value.data[i]);
            }
        }
    }
    // Reads a quoted text at pos; false when there is none.
    static bool unquote(const std::wstring& line, size_t& pos, std::wstring& text) {
        if (pos >= line.size() || line[pos] != L'"') {
            return false;
        }
        text.clear();
        for (++pos; pos < line.size(); ++pos) {
            wchar_t ch = line[pos];
            if (ch == L'"') {
                // pos ends just past the closing quote, where load expects the = sign.
                ++pos;
                return true;
            }
            if (ch == L'\\' && pos + 1 < line.size()) {
                ch = line[++pos];
                // Only n has a meaning of its own; another character after a backslash stands for
                // itself.
                text += ch == L'n' ? L'\n' : ch;
            } else {
                text += ch;
            }
        }
        return false;
    }
    static bool readData(const std::wstring& line, size_t pos, Value& value) {
        std::wstring rest = line.substr(pos);
        if (rest.rfind(L"sz:", 0) == 0) {
            std::wstring text;
            size_t at = 3;
            if (!unquote(rest, at, text)) {
                return false;
            }
            value.type = REG_SZ;
            const BYTE* bytes = reinterpret_cast<const BYTE*>(text.c_str());
            value.data.assign(bytes, bytes + (text.size() + 1) * sizeof(wchar_t));
            return true;
        }
        if (rest.rfind(L"dword:", 0) == 0) {
            DWORD number = static_cast<DWORD>(std::wcstoul(rest.c_str() + 6, nullptr, 10));
            value.type = REG_DWORD;
            value.data.resize(sizeof number);
            std::memcpy(value.data.data(), &number, sizeof number);
            return true;
        }
        if (rest.rfind(L"hex(", 0) == 0) {
            wchar_t* end = nullptr;
            value.type = static_cast<DWORD>(std::wcstoul(rest.c_str() + 4, &end, 10));
            // The type number must be followed directly by "):", else the entry is refused.
            if (!end || std::wcsncmp(end, L"):", 2) != 0) {
                return false;
            }
            std::wistringstream bytes(end + 2);
            std::wstring item;
            while (std::getline(bytes, item, L',')) {
                if (!item.empty()) {
                    value.data.push_back(
                        static_cast<BYTE>(std::wcstoul(item.c_str(), nullptr, 16)));
                }
            }
            return true;
        }
        return false;
    }
    void load() {
        if (m_loaded) {
            return;
        }
        // Set before reading, so a missing file counts as an empty registry and is not tried again
        // at each call.
        m_loaded = true;
        m_keys.clear();
        m_handles.clear();
        std::ifstream stream(qvfmt::narrow(file()), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(stream)),
                          std::istreambuf_iterator<char>());
        std::wistringstream lines(qvfmt::widen(bytes));
        std::wstring line;
        Key* current = nullptr;
        while (std::getline(lines, line)) {
            if (!line.empty() && line.back() == L'\r') {
                line.pop_back();
            }
            if (line.empty() || line[0] == L';') {
                continue;
            }
            if (line[0] == L'[' && line.back() == L']') {
                std::wstring path = line.substr(1, line.size() - 2);
                // Adds missing parents too. A key listed twice goes on with the same entry; a
                // root, which create refuses, gets one from rootKey. current stays valid as keys
                // are added, since std::map does not move its nodes.
                create(path);
                current = find(path);
                if (!current) {
                    current = &rootKey(path);
                }
                continue;
            }
            size_t pos = 0;
            Value value;
            // A line that does not parse is skipped: a damaged entry must not cost the rest.
            if (!current || !unquote(line, pos, value.name) || pos >= line.size() ||
                line[pos] != L'=' || !readData(line, pos + 1, value)) {
                continue;
            }
            if (value.name == L"@") {
                value.name.clear();
            }
            // A name that comes twice under one key keeps the later value.
            current->values[lower(value.name)] = value;
        }
    }

    std::wstring m_file;
    bool m_loaded = false;
    bool m_lastWriteOk = true;
    std::map<std::wstring, Key> m_keys; // by lower-case full path
    std::map<uintptr_t, std::wstring> m_handles;
    uintptr_t m_nextHandle = 1;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

std::wstring joinPath(const std::wstring& base, const wchar_t* subKey) {
    std::wstring sub = subKey ? subKey : L"";
    while (!sub.empty() && sub.front() == L'\\') {
        sub.erase(sub.begin());
    }
    while (!sub.empty() && sub.back() == L'\\') {
        sub.pop_back();
    }
    return sub.empty() ? base : base + L"\\" + sub;
}

// The full path of key\\subKey; the handle's check shared by opening and creating.
LONG resolveKey(Registry& reg, HKEY key, const wchar_t* subKey, PHKEY result, std::wstring& path) {
    if (!result) {
        return ERROR_INVALID_PARAMETER;
    }
    *result = nullptr;
    std::wstring base = reg.pathOf(key);
    if (base.empty()) {
        return ERROR_INVALID_HANDLE;
    }
    path = joinPath(base, subKey);
    return ERROR_SUCCESS;
}

} // namespace

// The options and the access mask are accepted but not used.
LONG RegOpenKeyEx(HKEY key, const wchar_t* subKey, DWORD, REGSAM, PHKEY result) {
    Registry& reg = registry();
    std::lock_guard lock(reg.mutex);
    std::wstring path;
    if (LONG status = resolveKey(reg, key, subKey, result, path); status != ERROR_SUCCESS) {
        return status;
    }
    Key* found = reg.find(path);
    if (!found && !reg.isRoot(path)) {
        return ERROR_FILE_NOT_FOUND;
    }
    *result = reg.open(found ? found->path : path);
    return ERROR_SUCCESS;
}

LONG RegCreateKeyEx(HKEY key, const wchar_t* subKey, DWORD, wchar_t*, DWORD, REGSAM, void*,
                    PHKEY result, LPDWORD disposition) {
    Registry& reg = registry();
    std::lock_guard lock(reg.mutex);
    std::wstring path;
    if (LONG status = resolveKey(reg, key, subKey, result, path); status != ERROR_SUCCESS) {
        return status;
    }
    // Saved only when a key was added; opening an existing one leaves the file alone.
    bool created = reg.create(path);
    if (created) {
        reg.save();
    }
    if (disposition) {
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    }
    // Null for a root without an entry; otherwise the stored path keeps the spelling of the key's
    // first creation.
    Key* found = reg.find(path);
    *result = reg.open(found ? found->path : path);
    return ERROR_SUCCESS;
}

// ERROR_SUCCESS means the value is set in memory; whether it reached the file is told by
// registryLastWriteOk.
LONG RegSetValueEx(HKEY key, const wchar_t* name, DWORD, DWORD type, LPCBYTE data, DWORD size) {
    Registry& reg = registry();
    std::lock_guard lock(reg.mutex);
    std::wstring path = reg.pathOf(key);
    if (path.empty()) {
        return ERROR_INVALID_HANDLE;
    }
    if (size && !data) {
        return ERROR_INVALID_PARAMETER;
    }
    if (type == REG_DWORD && size != sizeof(DWORD)) {
        return ERROR_INVALID_PARAMETER;
    }
    // Only a root can be without an entry here: other keys go away only in load, which drops the
    // handles with them.
    Key* target = reg.find(path);
    if (!target) {
        target = &reg.rootKey(path);
    }
    Value value;
    value.name = name ? name : L"";
    value.type = type;
    value.data.assign(data, data + size);
    if (type == REG_SZ) {
        // Stored up to the first zero, always with one.
        size_t chars = value.data.size() / sizeof(wchar_t);
        // The characters a, b, zero, c are stored as a, b, zero; text given without a zero gets
        // one.
        std::wstring text(reinterpret_cast<const wchar_t*>(value.data.data()), chars);
        text = text.substr(0, text.find(L'\0'));
        const BYTE* bytes = reinterpret_cast<const BYTE*>(text.c_str());
        value.data.assign(bytes, bytes + (text.size() + 1) * sizeof(wchar_t));
    }
    // Replaces the old value whole, including its type and the spelling of its name.
    target->values[lower(value.name)] = value;
    reg.save();
    return ERROR_SUCCESS;
}

// With null data it reports just the type and size, which is the first of the two queries
// registryReadString makes.
LONG RegQueryValueEx(HKEY key, const wchar_t* name, LPDWORD, LPDWORD type, LPBYTE data,
                     LPDWORD size) {
    Registry& reg = registry();
    std::lock_guard lock(reg.mutex);
    std::wstring path = reg.pathOf(key);
    if (path.empty()) {
        return ERROR_INVALID_HANDLE;
    }
    if (data && !size) {
        return ERROR_INVALID_PARAMETER;
    }
    Key* found = reg.find(path);
    if (!found) {
        return ERROR_FILE_NOT_FOUND;
    }
    auto it = found->values.find(lower(name ? name : L""));
    if (it == found->values.end()) {
        return ERROR_FILE_NOT_FOUND;
    }
    const Value& value = it->second;
    if (type) {
        *type = value.type;
    }
    DWORD needed = static_cast<DWORD>(value.data.size());
    // Nothing is copied when the buffer is too short; size then tells the caller how much room to
    // bring, and type is already filled in.
    if (data && *size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    if (data) {
        std::memcpy(data, value.data.data(), needed);
    }
    if (size) {
        *size = needed;
    }
    return ERROR_SUCCESS;
}

LONG RegDeleteValue(HKEY key, const wchar_t* name) {
    Registry& reg = registry();
    std::lock_guard lock(reg.mutex);
    std::wstring path = reg.pathOf(key);
    if (path.empty()) {
        return ERROR_INVALID_HANDLE;
    }
    Key* found = reg.find(path);
    // A null name means the unnamed value, as in setting and querying. Deleting a value that is
    // not there changes nothing and skips the save.
    if (!found || !found->values.erase(lower(name ? name : L""))) {
        return ERROR_FILE_NOT_FOUND;
    }
    reg.save();
    return ERROR_SUCCESS;
}

// Closing a root does nothing and succeeds; another handle can be closed once and is invalid after
// that.
LONG RegCloseKey(HKEY key) {
    Registry& reg = registry();
    std::lock_guard lock(reg.mutex);
    for (const auto& root : kRoots) {
        if (key == root.key) {
            return ERROR_SUCCESS;
        }
    }
    return reg.close(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

void registrySetFile(const CString& path) {
    Registry& reg = registry();
    std::lock_guard lock(reg.mutex);
    reg.setFile(path.str());
}

CString registryFile() {
    return registry().file();
}

bool registryLastWriteOk() {
    return registry().lastWriteOk();
}

namespace {

// Both are empty until AfxSetRegistryKey runs, so it must come before the first profile call; a
// later change leads to other keys.
CString profileCompany;
CString profileApplication;

// A null section leaves a backslash at the end, which joinPath strips, giving the application's
// own key.
CString profileKey(const wchar_t* section) {
    return L"Software\\" + profileCompany + L"\\" + profileApplication + L"\\" +
           CString(section ? section : L"");
}

} // namespace

void AfxSetRegistryKey(const CString& companyKey, const CString& application) {
    profileCompany = companyKey;
    profileApplication = application;
}

UINT GetProfileInt(const wchar_t* section, const wchar_t* entry, int defaultValue) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, profileKey(section), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return static_cast<UINT>(defaultValue);
    }
    // size limits the read to the four bytes of value: longer data gives ERROR_MORE_DATA and so
    // the default.
    DWORD value = 0, type = 0, size = sizeof value;
    LONG status =
        RegQueryValueEx(key, entry, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
    RegCloseKey(key);
    // The type has to be checked as well: where wchar_t has 4 bytes, an empty string is also four
    // bytes long.
    return status == ERROR_SUCCESS && type == REG_DWORD ? value : static_cast<UINT>(defaultValue);
}

BOOL WriteProfileInt(const wchar_t* section, const wchar_t* entry, int value) {
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, profileKey(section), 0, nullptr, 0, KEY_WRITE, nullptr,
                       &key, nullptr) != ERROR_SUCCESS) {
        return FALSE;
    }
    // A negative number is kept in its unsigned form: -5 is stored as 4294967291, which is -5
    // again once GetProfileInt's answer is cast to int.
    DWORD number = static_cast<DWORD>(value);
    LONG status =
        RegSetValueEx(key, entry, 0, REG_DWORD, reinterpret_cast<LPCBYTE>(&number), sizeof number);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

CString GetProfileString(const wchar_t* section, const wchar_t* entry,
                         const wchar_t* defaultValue) {
    CString value;
    if (registryReadString(HKEY_CURRENT_USER, profileKey(section), entry, value) != ERROR_SUCCESS) {
        return defaultValue ? defaultValue : L"";
    }
    return value;
}

BOOL WriteProfileString(const wchar_t* section, const wchar_t* entry, const wchar_t* value) {
    if (value) {
        return registryWriteString(HKEY_CURRENT_USER, profileKey(section), entry, value, true) ==
               ERROR_SUCCESS;
    }
    // A null value deletes the entry. The section is opened, not created, so deleting from a
    // missing one answers FALSE and adds no key.
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, profileKey(section), 0, KEY_WRITE, &key) != ERROR_SUCCESS) {
        return FALSE;
    }
    LONG status = RegDeleteValue(key, entry);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

LONG registryReadString(HKEY root, const wchar_t* subKey, const wchar_t* name, CString& value) {
    HKEY key = nullptr;
    LONG status = RegOpenKeyEx(root, subKey, 0, KEY_READ, &key);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    DWORD type = 0, size = 0;
    status = RegQueryValueEx(key, name, nullptr, &type, nullptr, &size);
    // One zeroed wchar_t more than the data, so the text ends even when the stored bytes have no
    // zero.
    std::vector<BYTE> buffer(size + sizeof(wchar_t), 0);
    if (status == ERROR_SUCCESS && type == REG_SZ) {
        // The lock is free between the two queries; if the value grew meanwhile, this one answers
        // ERROR_MORE_DATA and copies nothing.
        status = RegQueryValueEx(key, name, nullptr, &type, buffer.data(), &size);
    }
    RegCloseKey(key);
    if (status == ERROR_SUCCESS && type != REG_SZ) {
        // A value of another type is reported as missing. The caller's value changes only on
        // success.
        status = ERROR_FILE_NOT_FOUND;
    }
    if (status == ERROR_SUCCESS) {
        value = reinterpret_cast<const wchar_t*>(buffer.data());
    }
    return status;
}

LONG registryWriteString(HKEY root, const wchar_t* subKey, const wchar_t* name,
                         const CString& value, bool create) {
    HKEY key = nullptr;
    // Without create, a missing key fails the call and no key is added.
    LONG status =
        create ? RegCreateKeyEx(root, subKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr)
               : RegOpenKeyEx(root, subKey, 0, KEY_WRITE, &key);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    // The size counts the ending zero: two characters with a 4-byte wchar_t make 12 bytes.
    status = RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<LPCBYTE>(value.GetString()),
                           static_cast<DWORD>((value.GetLength() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return status;
}
