// Whether an archive editor window exists. Its openers open no second editor
// while it is set. GUI thread only.
#pragma once

extern bool EditorOpenFlag;
