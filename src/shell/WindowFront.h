#pragma once

class QWidget;

// Shows a top-level window in front of the others, restoring it first when it is minimised.
void ShowInFront(QWidget* window);
