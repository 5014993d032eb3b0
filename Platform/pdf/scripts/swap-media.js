
function __corvaneSwapMedia() {
  var swapText = function (text) {
    return text.replace(/\b(print|screen)\b/gi, function (m) {
      return m.toLowerCase() === 'print' ? 'screen' : 'print';
    });
  };
  var swapList = function (list) {
    if (list && list.mediaText) list.mediaText = swapText(list.mediaText);
  };
  var swapSheet = function (sheet) {
    swapList(sheet.media);
    var rules;
    try { rules = sheet.cssRules; } catch (e) { return; }
    swapRules(rules);
  };
  var swapRules = function (rules) {
    if (!rules) return;
    for (var i = 0; i < rules.length; ++i) {
      var rule = rules[i];
      if (rule.media) swapList(rule.media);
      if (rule.styleSheet) swapSheet(rule.styleSheet);
      if (rule.cssRules) swapRules(rule.cssRules);
    }
  };
  var sheets = dom.styleSheets();
  for (var i = 0; i < sheets.length; ++i) swapSheet(sheets[i]);
}
