/*
 * Collects the names of std::function hooks from header text. Comments and preprocessor lines are
 * stripped first. The text is then walked character by character and split into statements at ';',
 * '{' and '}', with a stack of namespace, struct and other scopes kept along the way. Each
 * statement at namespace or struct scope is matched with regular expressions: a std::function
 * variable (plain, or inside std::array or std::vector) at namespace scope or static in a struct
 * is recorded at once, a non-static one is filed under its struct, and `inline Type var` globals
 * are noted as instances. Only result() joins instances to their struct's members, so a struct and
 * its instance may lie in different headers.
 */
#include "hook_scan.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <vector>

namespace wiring {
namespace {

std::string strip_comments(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '"') {   // string literal: kept, but a "//" inside it is no comment
            out += s[i];
            for (++i; i < s.size() && s[i] != '"'; ++i) {
                // A backslash is copied together with the byte after it, so an escaped quote does
                // not end the literal.
                if (s[i] == '\\' && i + 1 < s.size()) out += s[i++];
                out += s[i];
            }
            if (i < s.size()) out += s[i];
        } else if (s.compare(i, 2, "//") == 0) {
            while (i < s.size() && s[i] != '\n') ++i;
            // The loop stops on the newline and the for's ++i steps over it, so the newline is
            // written here in its place.
            out += '\n';
        } else if (s.compare(i, 2, "/*") == 0) {
            size_t e = s.find("*/", i + 2);
            i = e == std::string::npos ? s.size() : e + 1;
            out += ' ';
        } else if (s[i] == '#') {   // preprocessor line
            while (i < s.size() && s[i] != '\n') ++i;
            out += '\n';
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// The name declared by a statement whose type starts at `pos` with a template `<...>`; empty
// when the statement is not a plain variable declaration (a function, a using, ...).
std::string declared_name(const std::string& stmt, size_t lt)
{
    // Counts nesting so the matching '>' is found: in "std::array<std::function<void()>, 3> h",
    // depth goes 1, 2, 1 and reaches 0 at the last '>'.
    int depth = 0;
    size_t i = lt;
    for (; i < stmt.size(); ++i) {
        if (stmt[i] == '<') ++depth;
        else if (stmt[i] == '>' && --depth == 0) break;
    }
    if (i >= stmt.size()) return {};
    // After the type, " on_x{}" or " on_x = nullptr" yield "on_x", while "(int)" or "f()" leave
    // the result empty.
    static const std::regex decl(R"(^\s*([A-Za-z_]\w*)\s*(=.*|\{\s*\})?\s*$)");
    std::smatch m;
    const std::string rest = stmt.substr(i + 1);
    return std::regex_match(rest, m, decl) ? m[1].str() : std::string();
}

struct Scope {
    // Other stands for any brace that is neither a namespace nor a struct, such as a function body
    // or an initializer; nothing inside it is scanned.
    enum Kind { Namespace, Struct, Other } kind;
    std::string name;   // namespace path ("core", "platform") or the struct's name
};

struct Scanner {
    // struct "ns::Name" -> its std::function members
    std::map<std::string, std::vector<std::string>> members;
    // global instances: (namespace, type as written, variable)
    struct Instance {
        std::string ns, type, var;
    };
    std::vector<Instance> instances;
    // Fully named hooks found directly: namespace-scope globals and static members.
    std::set<std::string> found;

    void text(const std::string& raw)
    {
        const std::string s = strip_comments(raw);
        std::vector<Scope> stack;
        std::string stmt;
        auto ns_of = [&] {
            for (auto it = stack.rbegin(); it != stack.rend(); ++it)
                if (it->kind == Scope::Namespace) return it->name;
            return std::string();
        };
        static const std::regex ns_re(R"(^(?:inline\s+)?namespace\s*([\w:]*)$)");
        static const std::regex struct_re(
            R"(^(?:template\s*<[^>]*>\s*)?(?:struct|class)\s+(\w+)(?:\s+final)?(?:\s*:.*)?$)");
        for (size_t i = 0; i < s.size(); ++i) {
            const char c = s[i];
            if (c == '{') {
                size_t j = s.find_first_not_of(" \t\r\n", i + 1);
                // Keeps "std::function<void()> f{};" as one statement instead of opening and
                // closing a scope.
                if (j != std::string::npos && s[j] == '}') {   // "{}" is part of the statement
                    stmt += "{}";
                    i = j;
                    continue;
                }
                const std::string head = trim(stmt);
                std::smatch m;
                if (std::regex_match(head, m, ns_re)) {
                    std::string outer = ns_of();
                    std::string name = m[1].str();
                    // Inside "core", "namespace a" becomes "core::a", and an anonymous namespace
                    // keeps "core".
                    stack.push_back({Scope::Namespace, outer.empty()  ? name
                                                       : name.empty() ? outer
                                                                      : outer + "::" + name});
                } else if ((stack.empty() || stack.back().kind != Scope::Other) &&
                           std::regex_match(head, m, struct_re)) {
                    stack.push_back({Scope::Struct, m[1].str()});
                } else {
                    stack.push_back({Scope::Other, ""});
                }
                stmt.clear();
            } else if (c == '}') {
                // The check keeps an unmatched '}' from popping an empty stack.
                if (!stack.empty()) stack.pop_back();
                stmt.clear();
            } else if (c == ';') {
                statement(trim(stmt), stack, ns_of());
                stmt.clear();
            } else if (c == ':' && i + 1 < s.size() && s[i + 1] != ':' && (i == 0 || s[i - 1] != ':')) {
                // access labels ("public:") end nothing but must not join the next statement
                static const std::regex label_re(
                    R"((^|[\s\S]*\s)(public|private|protected|signals|Q_SIGNALS)(\s+(slots|Q_SLOTS))?$)");
                // Only an access label is dropped here; any other single colon, as in a base list,
                // stays in the statement.
                if (std::regex_match(trim(stmt), label_re)) stmt.clear();
                else stmt += c;
            } else {
                stmt += c;
            }
        }
    }

    void statement(const std::string& st, const std::vector<Scope>& stack, const std::string& ns)
    {
        if (st.empty() || (!stack.empty() && stack.back().kind == Scope::Other)) return;
        static const std::regex inst_re(R"(^inline\s+([\w:]+)\s+(\w+)\s*(\{\})?$)");
        const bool in_struct = !stack.empty() && stack.back().kind == Scope::Struct;
        const size_t f = st.find("std::function<");
        // Type aliases that mention std::function declare no variable, so they are skipped.
        if (f != std::string::npos && st.rfind("using", 0) != 0 && st.rfind("typedef", 0) != 0) {
            // a declaration whose type is std::function, or an array or vector of them (not a
            // function with a std::function parameter)
            const size_t lt = st.find('<');
            static const std::regex type_re(R"(^(?:static\s+)?(?:inline\s+)?std::(?:function|array|vector)\s*$)");
            // The text before the first '<' must be the type alone; "void set(std::function" fails
            // here, so a function taking a hook is skipped.
            if (!std::regex_match(st.substr(0, lt), type_re)) return;
            const std::string name = declared_name(st, lt);
            if (name.empty()) return;
            if (in_struct) {
                const std::string sname = (ns.empty() ? "" : ns + "::") + stack.back().name;
                // Any "static" in the statement makes the member a global hook named through its
                // struct, e.g. "ns::S::name".
                if (st.find("static") != std::string::npos) found.insert(sname + "::" + name);
                else members[sname].push_back(name);
            } else {
                found.insert((ns.empty() ? "" : ns + "::") + name);
            }
            return;
        }
        std::smatch m;
        if (!in_struct && std::regex_match(st, m, inst_re)) instances.push_back({ns, m[1].str(), m[2].str()});
    }

    std::set<std::string> result() const
    {
        std::set<std::string> out = found;
        for (const Instance& in : instances) {
            // the type as written, looked up from the instance's namespace outwards
            std::string type = in.type;
            std::vector<std::string> tries;
            // An unqualified type is tried in the instance's own namespace first, then as written;
            // "inline Hooks hooks{}" in core looks up "core::Hooks" and then "Hooks".
            if (type.find("::") == std::string::npos && !in.ns.empty()) tries.push_back(in.ns + "::" + type);
            tries.push_back(type);
            for (const std::string& t : tries) {
                auto it = members.find(t);
                if (it == members.end()) continue;
                for (const std::string& mem : it->second)
                    out.insert((in.ns.empty() ? "" : in.ns + "::") + in.var + "." + mem);
                // The first struct that matches is used, so a same-named struct in an outer
                // namespace adds nothing.
                break;
            }
        }
        return out;
    }
};

}   // namespace

std::set<std::string> scan_text(const std::string& text)
{
    Scanner sc;
    sc.text(text);
    return sc.result();
}

std::set<std::string> scan_hooks(const std::filesystem::path& src_dir)
{
    Scanner sc;
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(src_dir))
        if (e.is_regular_file() && e.path().extension() == ".h") files.push_back(e.path());
    // Sorting fixes the reading order, whatever order the directory iterator yields.
    std::sort(files.begin(), files.end());
    for (const auto& p : files) {
        std::ifstream f(p, std::ios::binary);
        std::ostringstream ss;
        ss << f.rdbuf();
        sc.text(ss.str());
    }
    return sc.result();
}

}   // namespace wiring
