/*
 * The out-of-line virtual destructor for the page-check interface.
 */
#include "editor/UiEditInfoDelegate.h"

UiEditInfoDelegate::~UiEditInfoDelegate() = default;
