#pragma once

class QApplication;

// What the program sets on its application object at start-up: the application's name (the
// name in the task bar; the frames show only their own titles), Qt's own texts in German
// whatever the system's language, and the program's logo as the icon of every window.
void SetUpApplication(QApplication& app);
