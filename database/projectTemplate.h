// A new project database made from the project template, a text file that lists every table
// with its fields and indexes and the rows a new project starts with (its format is described
// at the top of product/project-template.txt).
#pragma once

#include "mfc/afxstr.h"

// The name a new project database gets; the project search finds it in its folder.
inline constexpr const wchar_t* kNewProjectDatabaseName = L"qv_hvac.qv";

// The template beside the running program: <program's folder>/product/project-template.txt.
CString defaultProjectTemplatePath();

// Makes <folder>/qv_hvac.qv from the template (the default one when templatePath is empty).
// Refuses when the folder already holds a project database the search would find, so an
// existing project is never replaced. The file appears only when it is complete. On failure
// error says why and nothing is left behind.
bool createProjectDatabase(const CString& folder, CString& createdPath, CString& error,
                           const CString& templatePath = CString());
