#include "builder/FileErrors.h"

#include <cerrno>
#include <cstring>

std::string SystemReason(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return "Auf dem Datenträger ist nicht genug Platz";
    case EROFS:
        return "Der Datenträger ist schreibgeschützt";
    case EACCES:
    case EPERM:
        return "Der Zugriff wurde verweigert";
    case ENOENT:
        return "Die Datei oder der Ordner ist nicht vorhanden";
    case ENOTDIR:
        return "Ein Teil des Pfades ist kein Ordner";
    case EISDIR:
        return "Unter diesem Namen steht ein Ordner";
    case ENOTEMPTY:
        return "Der Ordner ist nicht leer";
    case EEXIST:
        return "Unter diesem Namen steht bereits etwas anderes";
    case ENAMETOOLONG:
        return "Der Name ist zu lang";
    case EBUSY:
    case ETXTBSY:
        return "Die Datei wird gerade benutzt";
    case EIO:
        return "Der Datenträger meldet einen Ein-/Ausgabefehler";
    case EMFILE:
    case ENFILE:
        return "Es sind zu viele Dateien geöffnet";
    case ELOOP:
        return "Zu viele Verknüpfungen hintereinander";
    case EFBIG:
        return "Die Datei ist zu groß für den Datenträger";
    default:
        return "Systemfehler " + std::to_string(error) + " (" + std::strerror(error) + ")";
    }
}

std::runtime_error FileError(const std::string& path, const std::string& what, int error) {
    return std::runtime_error("Die Datei \"" + path + "\" konnte nicht " + what +
                              (error ? ": " + SystemReason(error) : std::string()) + ".");
}
