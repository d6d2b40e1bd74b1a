#pragma once

class QLabel;
class QWidget;

// The title bar of a page: label `labelId` of the message table in the highlight colours.
QLabel* NewPageTitle(QWidget* page, const char* name, int labelId);
