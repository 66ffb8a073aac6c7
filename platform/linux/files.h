// The files of the modelled PC (files.cpp): where the pictures are found.
#pragma once

// Names without a folder are opened in `folder` only, from now on. False,
// errno set, when it is not a folder that can be opened.
bool files_take_pictures_from(const char* folder);
