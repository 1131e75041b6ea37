// The check the archive editor runs on a page before it moves on: the page
// shows an error line beside each field that is not valid and returns
// whether the page is complete. Pages derive from QWidget first and from
// this second.
#pragma once

class UiEditInfoDelegate {
 public:
  virtual ~UiEditInfoDelegate();
  virtual bool CheckInfo() = 0;
};
