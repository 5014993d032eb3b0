
(function () {
  var own = dom.byId('corvane-tall-print');
  if (own) own.remove();
  var state = dom.own('__corvaneTallPrint');
  if (!state || !state.swapped) return true;
  __corvaneSwapMedia();
  state.swapped = false;
  return true;
})()
