// The questions and notices the program puts to the user: the one dialogs service of the
// controller and the connection session. The desktop shell implements it with modal boxes,
// hyxtool on the terminal; tests answer from a script and record what was shown.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/processing.h"
#include "model/value.h"

namespace hyx {

enum class Icon { Information, Warning, Error, Question };

// A file filter: either a ready pattern ("*.hyx") or (description, extension) pairs.
struct FileTypes {
    std::string pattern;
    std::vector<std::pair<std::string, std::string>> pairs;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual void showinfo(const std::string& title, const std::string& message) = 0;
    virtual void showwarning(const std::string& title, const std::string& message) = 0;
    virtual void showerror(const std::string& title, const std::string& message) = 0;
    virtual bool askyesno(const std::string& title, const std::string& message,
                          Icon icon = Icon::Information) = 0;
    // The question of an irreversible command: No is the default button, so Return does not
    // confirm it.
    virtual bool askyesnoDefaultNo(const std::string& title, const std::string& message,
                                   Icon icon = Icon::Question) {
        return askyesno(title, message, icon);
    }
    // true for Yes, false for No, nullopt for Cancel or the close box.
    virtual std::optional<bool> askyesnocancel(const std::string& title,
                                               const std::string& message) = 0;

    // The chosen path, or empty text when cancelled.
    virtual std::string askopenfilename(const std::string& initDir, const FileTypes& types,
                                        const std::string& prompt = "Choose a file") = 0;
    virtual std::string asksavefilename(const std::string& initDir, const FileTypes& types,
                                        const std::string& prompt = "Save file as",
                                        const std::string& defaultFile = {},
                                        bool askOverwrite = true) = 0;
    // The save dialog over several (description, extension) filters: the chosen path (empty
    // when cancelled) and the index of the filter chosen. By default the filter is the one
    // whose extension the path ends in (the first when none does).
    struct SaveChoice {
        std::string path;
        int filterIndex = 0;
    };
    virtual SaveChoice asksavefilenameAndFilter(const std::string& initDir, const FileTypes& types,
                                                const std::string& prompt,
                                                const std::string& defaultFile,
                                                bool askOverwrite = true);

    // One-line text prompt; nullopt on Cancel.
    virtual std::optional<std::string> promptString(const std::string& title,
                                                    const std::string& prompt,
                                                    const std::string& defaultText,
                                                    int maxLength = 0) = 0;
    // Single choice: the chosen index, or nullopt on Cancel.
    virtual std::optional<int> singleChoice(const std::string& title, const std::string& text,
                                            const std::vector<std::string>& choices,
                                            int selection) = 0;
    // Multiple choice: the ticked indices in ascending order, or nullopt on Cancel.
    virtual std::optional<std::vector<int>> multiChoice(const std::string& title,
                                                        const std::string& text,
                                                        const std::vector<std::string>& choices,
                                                        const std::vector<int>& selections) = 0;
};

// Filter text in the platform form: "desc (*ext)|*ext| desc2 (*ext2)|*ext2", or the pattern.
std::string filterText(const FileTypes& types);

}  // namespace hyx
